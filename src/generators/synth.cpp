#include "generators/synth.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace composer {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kLn2 = 0.69314718055994530942;

// Taylor series on [0, pi/2]; terms up to x^17 keep the error far below
// what 8-bit output can show.
double SinQuarter(double x) {
  double x2 = x * x, term = x, sum = x;
  for (int k = 1; k <= 8; ++k) {
    term = -term * x2 / ((2 * k) * (2 * k + 1));
    sum += term;
  }
  return sum;
}

double CosQuarter(double x) {
  double x2 = x * x, term = 1, sum = 1;
  for (int k = 1; k <= 8; ++k) {
    term = -term * x2 / ((2 * k - 1) * (2 * k));
    sum += term;
  }
  return sum;
}

double Sine(double radians) {
  double turns = radians / (2 * kPi);
  turns -= std::floor(turns);
  double quarters = turns * 4;
  double q = std::floor(quarters);
  double x = (quarters - q) * (kPi / 2);
  switch (static_cast<int>(q)) {
    case 0: return SinQuarter(x);
    case 1: return CosQuarter(x);
    case 2: return -SinQuarter(x);
    default: return -CosQuarter(x);
  }
}

double Exp(double x) {
  if (x < -700) return 0;
  double k = std::nearbyint(x / kLn2);
  double r = x - k * kLn2;
  double term = 1, sum = 1;
  for (int i = 1; i <= 16; ++i) {
    term = term * r / i;
    sum += term;
  }
  return std::ldexp(sum, static_cast<int>(k));
}

// Sine of `step` / `period` of a turn, with the reduction done exactly in
// integers so that every period starts at exactly 0.
double SineOfTurn(long long step, long long period) {
  return Sine(2 * kPi * static_cast<double>(step % period) / static_cast<double>(period));
}

double Semitones(int note) { return (note >> 4) * 12 + (note & 15); }

double At(const Sweep& s, double t) {
  return s.time > 0 ? s.to + (s.from - s.to) * Exp(-t / s.time) : s.from;
}

double EnvelopeAt(const Envelope& e, double t) {
  if (t < e.attack) return t / e.attack;
  if (e.decay == 0) return 1;
  return e.sustain + (1 - e.sustain) * Exp(-(t - e.attack) / e.decay);
}

// Two-pole lowpass response at `x` for corner `corner` (same units).
double LowpassGain(double x, double corner, double q) {
  double r = x / corner;
  double a = 1 - r * r, b = r / q;
  return 1 / std::sqrt(a * a + b * b);
}

class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1) {}
  double Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(static_cast<std::int32_t>(state_)) / 2147483648.0;
  }

 private:
  std::uint32_t state_;
};

// Two one-pole stages: 12 dB per octave, stable at any corner.
class OnePoles {
 public:
  double Lowpass(double x, double hz, double rate) {
    double a = 1 - Exp(-2 * kPi * hz / rate);
    low1_ += a * (x - low1_);
    low2_ += a * (low1_ - low2_);
    return low2_;
  }
  double Highpass(double x, double hz, double rate) {
    double a = 1 - Exp(-2 * kPi * hz / rate);
    high1_ += a * (x - high1_);
    double y = x - high1_;
    high2_ += a * (y - high2_);
    return y - high2_;
  }

 private:
  double low1_ = 0, low2_ = 0, high1_ = 0, high2_ = 0;
};

// The pulse width at sample n: 1/2 at the loop's start, swinging down by
// the layer's pwm and back once a loop (once over the sound without one).
double PulseWidth(const Layer& layer, const Instrument& ins, long long n) {
  const long long span = ins.loop ? ins.loop : ins.length;
  const long long begin = ins.length - span;
  const long long at = ((n - begin) % span + span) % span;
  const double triangle = 1 - std::fabs(2 * static_cast<double>(at) / static_cast<double>(span) - 1);
  return 0.5 - layer.pwm * triangle;
}

// A periodic layer: harmonic series (or one FM pair) per chord tone, so the
// sum repeats exactly every `period` samples. A pulse's harmonic h is
// sin(pi h w) / h, in the phase that puts a rising edge at each period's
// start: at width 1/2 the square, starting at the centre value.
double PeriodicValue(const Layer& layer, const Instrument& ins, long long n, double t) {
  const int cycle = ins.cycle;
  const double width = layer.pwm > 0 ? PulseWidth(layer, ins, n) : 0;
  long long period = static_cast<long long>(cycle) * layer.chord[0] * layer.span;
  double sum = 0;
  for (int tone : layer.chord) {
    if (layer.source == Source::Fm) {
      double carrier = 2 * kPi * static_cast<double>(tone * n % period) / static_cast<double>(period);
      double modulator = SineOfTurn(layer.fmRatio * tone * n, period);
      sum += Sine(carrier + At(layer.fmIndex, t) * modulator);
      continue;
    }
    double corner = At(layer.cutoff, t);
    for (std::size_t h = 1; h <= layer.harmonics.size(); ++h) {
      long long turns = static_cast<long long>(h) * tone;  // cycles per period
      if (2 * turns >= period) break;
      double root_harmonic = static_cast<double>(turns) / (layer.chord[0] * layer.span);
      double gain = layer.harmonics[h - 1] * LowpassGain(root_harmonic, corner, layer.resonance);
      if (layer.pwm > 0) {
        const double shift = kPi * static_cast<double>(h) * width;
        const double turn = 2 * kPi * static_cast<double>(turns * n % period) / static_cast<double>(period);
        sum += gain * Sine(shift) * Sine(turn - shift + kPi / 2);
        continue;
      }
      sum += gain * SineOfTurn(turns * n, period);
    }
  }
  return sum;
}

void AddLayer(const Instrument& ins, const Layer& layer, double scale, std::vector<double>& mix) {
  int length = ins.length;
  int loop_begin = ins.loop ? length - ins.loop : length;
  Noise noise(layer.seed);
  OnePoles filter;
  double phase = 0;
  for (int n = 0; n < length; ++n) {
    // Inside the loop every envelope holds its value, so the loop repeats.
    double t = std::min(n, loop_begin) / scale - layer.start;
    if (t < 0) continue;
    double value = 0;
    switch (layer.source) {
      case Source::Sine:
      case Source::Square:
        value = Sine(phase);
        if (layer.source == Source::Square) value = value < 0 ? -1 : 1;
        phase += 2 * kPi * At(layer.pitch, t) / scale;
        if (phase > 2 * kPi) phase -= 2 * kPi;
        break;
      case Source::Noise:
        value = noise.Next();
        break;
      case Source::Wave:
      case Source::Fm:
        value = PeriodicValue(layer, ins, n, t);
        break;
    }
    double hz = At(layer.filterHz, t);
    switch (layer.filter) {
      case Filter::None:
        break;
      case Filter::Lowpass:
        value = filter.Lowpass(value, hz, scale);
        break;
      case Filter::Highpass:
        value = filter.Highpass(value, hz, scale);
        break;
      case Filter::Bandpass:
        value = filter.Lowpass(filter.Highpass(value, hz, scale), layer.filterHighHz, scale);
        break;
    }
    double since_burst = t;
    if (layer.burstGap > 0) {
      double burst = std::min<double>(layer.bursts - 1, std::floor(t / layer.burstGap));
      since_burst = t - burst * layer.burstGap;
    }
    mix[n] += value * EnvelopeAt(layer.amp, since_burst) * layer.level;
  }
}

double Largest(const std::vector<double>& values) {
  double largest = 0;
  for (double v : values) largest = std::max(largest, std::fabs(v));
  return largest;
}

}  // namespace

std::vector<std::uint8_t> RenderInstrument(const Instrument& ins) {
  // Envelope seconds and filter Hz are as heard when the reference note plays.
  double scale = ins.rate * Exp((Semitones(ins.refNote) - Semitones(0x40)) / 12 * kLn2);
  std::vector<double> mix(ins.length, 0.0);
  for (const Layer& layer : ins.layers) AddLayer(ins, layer, scale, mix);

  // The echo runs over the layers' sum, in the order of the samples.
  const auto echo = static_cast<std::size_t>(std::lround(ins.echoDelay * scale));
  if (echo > 0) {
    for (std::size_t n = echo; n < mix.size(); ++n) mix[n] += ins.echoFeedback * mix[n - echo];
  }
  double largest = Largest(mix);
  if (largest == 0) {
    throw ScoreError("instrument " + std::to_string(ins.number) + " renders as silence");
  }
  if (ins.drive > 0) {
    // Rounds off the peaks so that the sound is louder for its peak level.
    for (double& v : mix) {
      double x = v / largest;
      v = x * (1 + ins.drive) / (1 + ins.drive * std::fabs(x));
    }
  }
  int fade = static_cast<int>(std::lround(ins.fade * scale));
  fade = std::min(fade, ins.length);
  for (int i = 0; i < fade; ++i) mix[ins.length - 1 - i] *= static_cast<double>(i) / fade;
  largest = Largest(mix);
  std::vector<std::uint8_t> out(ins.length);
  for (int i = 0; i < ins.length; ++i) {
    long value = 128 + std::lround(mix[i] * ins.peak / largest);
    out[i] = static_cast<std::uint8_t>(std::clamp(value, 1L, 255L));
  }
  return out;
}

}  // namespace composer
