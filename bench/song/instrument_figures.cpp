// instrument_figures [DIR]: each instrument of the committed module alone,
// as the card plays it at a typical note (linear interpolation at 44,100 Hz,
// a loop repeated to a second), in numbers: how long it sounds, when it
// peaks and when it has fallen 20 and 40 dB, its spectral centroid early and
// late, and its strongest partials as multiples of the note. With DIR, each
// one is also written there as a mono WAV, e.g. for ffmpeg's
// showspectrumpic.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/s3m_reader.h"

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr std::size_t kWindow = 4096;

struct Voice {
  int note;  // octave << 4 | semitone
  const char* heard;
};

// The note each instrument is heard at most, for instruments 1 to 15.
constexpr Voice kVoices[] = {{0x40, "C-4"}, {0x40, "C-4"}, {0x40, "C-4"}, {0x40, "C-4"}, {0x40, "C-4"},
                             {0x29, "A-2"}, {0x29, "A-2"}, {0x49, "A-4"}, {0x49, "A-4"}, {0x49, "A-4"},
                             {0x39, "A-3"}, {0x34, "E-3"}, {0x49, "A-4"}, {0x49, "A-4"}, {0x40, "C-4"}};

double NoteHz(int note) { return 440 * std::pow(2.0, ((note >> 4) * 12 + (note & 15) - 57) / 12.0); }

std::vector<double> Play(const song_test::Sample& s, int note) {
  const double step = static_cast<double>(s.c2spd) * std::pow(2.0, ((note >> 4) * 12 + (note & 15) - 48) / 12.0) / kRate;
  std::vector<double> out;
  double pos = 0;
  while (out.size() < static_cast<std::size_t>(kRate)) {
    if (pos >= static_cast<double>(s.length)) {
      if (!s.looped) break;
      pos = static_cast<double>(s.loopBegin) + std::fmod(pos - static_cast<double>(s.loopBegin), static_cast<double>(s.loopEnd - s.loopBegin));
    }
    const auto i = static_cast<std::size_t>(pos);
    const double a = s.data[i] - 128.0;
    const double b = (i + 1 < s.data.size() ? s.data[i + 1] : s.looped ? s.data[static_cast<std::size_t>(s.loopBegin)] : 128) - 128.0;
    out.push_back((a + (b - a) * (pos - static_cast<double>(i))) / 128);
    pos += step;
  }
  return out;
}

void Fft(std::vector<std::complex<double>>& x) {
  const std::size_t n = x.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> w = std::polar(1.0, -2 * kPi / static_cast<double>(len));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> wk = 1;
      for (std::size_t k = 0; k < len / 2; ++k, wk *= w) {
        const auto u = x[i + k], v = x[i + k + len / 2] * wk;
        x[i + k] = u + v;
        x[i + k + len / 2] = u - v;
      }
    }
  }
}

// Magnitudes of a Hann-windowed stretch from `from`, zero-padded.
std::vector<double> Spectrum(const std::vector<double>& v, std::size_t from) {
  std::vector<std::complex<double>> x(kWindow);
  for (std::size_t i = 0; i < kWindow && from + i < v.size(); ++i) {
    x[i] = v[from + i] * (0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / kWindow));
  }
  Fft(x);
  std::vector<double> m(kWindow / 2);
  for (std::size_t i = 0; i < m.size(); ++i) m[i] = std::abs(x[i]);
  return m;
}

double Centroid(const std::vector<double>& m) {
  double sum = 0, weighted = 0;
  for (std::size_t i = 1; i < m.size(); ++i) {
    sum += m[i];
    weighted += m[i] * static_cast<double>(i) * kRate / kWindow;
  }
  return sum > 0 ? weighted / sum : 0;
}

// Level in dB of 5 ms blocks.
std::vector<double> Envelope(const std::vector<double>& v) {
  const std::size_t block = kRate / 200;
  std::vector<double> db;
  for (std::size_t at = 0; at + block <= v.size(); at += block) {
    double power = 0;
    for (std::size_t i = at; i < at + block; ++i) power += v[i] * v[i];
    db.push_back(10 * std::log10(power / static_cast<double>(block) + 1e-12));
  }
  return db;
}

void WriteWav(const std::string& path, const std::vector<double>& v) {
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t x) { out.write(reinterpret_cast<const char*>(&x), 4); };
  auto u16 = [&](std::uint16_t x) { out.write(reinterpret_cast<const char*>(&x), 2); };
  const auto bytes = static_cast<std::uint32_t>(2 * v.size());
  out << "RIFF";
  u32(36 + bytes);
  out << "WAVEfmt ";
  u32(16), u16(1), u16(1), u32(kRate), u32(2 * kRate), u16(2), u16(16);
  out << "data";
  u32(bytes);
  for (double x : v) u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(std::clamp(x, -1.0, 1.0) * 32767))));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: instrument_figures [DIR]\n");
    return 2;
  }
  const song_test::Module& m = song_test::CommittedModule();
  for (std::size_t i = 0; i < m.samples.size() && i < std::size(kVoices); ++i) {
    const auto& s = m.samples[i];
    const auto sound = Play(s, kVoices[i].note);
    if (argc == 2) WriteWav(std::string(argv[1]) + "/" + std::to_string(i + 1) + ".wav", sound);
    const auto env = Envelope(sound);
    const auto peak = std::max_element(env.begin(), env.end());
    // When the level has fallen by `db` from its peak, or "-" if not before the end.
    auto fallen = [&](double db) {
      auto it = std::find_if(peak, env.end(), [&](double x) { return x < *peak - db; });
      return it == env.end() ? std::string("-") : std::to_string(5 * (it - env.begin())) + " ms";
    };
    const auto early = Spectrum(sound, 0);
    std::string late = "-";
    if (sound.size() >= 3 * kWindow) late = std::to_string(std::lround(Centroid(Spectrum(sound, sound.size() - kWindow)))) + " Hz";
    std::printf("%2zu %-9s %5ld bytes%s at %s: %4.0f ms, peak at %3.0f ms, -20 dB at %s, -40 dB at %s; "
                "centroid %.0f Hz early, %s late\n",
                i + 1, s.fileName.empty() ? "drum" : s.fileName.c_str(), s.length, s.looped ? " looped" : "", kVoices[i].heard,
                1000.0 * static_cast<double>(sound.size()) / kRate, 5.0 * static_cast<double>(peak - env.begin()),
                fallen(20).c_str(), fallen(40).c_str(), Centroid(early), late.c_str());
    // The strongest local peaks of the early spectrum.
    std::vector<std::pair<double, std::size_t>> peaks;
    for (std::size_t k = 2; k + 2 < early.size(); ++k) {
      if (early[k] > early[k - 1] && early[k] >= early[k + 1] && early[k] > early[k - 2] && early[k] >= early[k + 2]) {
        peaks.push_back({early[k], k});
      }
    }
    std::sort(peaks.rbegin(), peaks.rend());
    const double top = peaks.empty() ? 1 : peaks.front().first;
    std::printf("   partials (Hz, dB, x note):");
    for (std::size_t p = 0; p < std::min<std::size_t>(peaks.size(), 7); ++p) {
      const double hz = static_cast<double>(peaks[p].second) * kRate / kWindow;
      std::printf(" %.0f %.0f %.2f;", hz, 20 * std::log10(peaks[p].first / top), hz / NoteHz(kVoices[i].note));
    }
    std::printf("\n");
  }
  return 0;
}
