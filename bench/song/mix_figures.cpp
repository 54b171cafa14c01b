// mix_figures LABEL SHOW.wav SHOW.trace MODULE.s3m [LABEL WAV TRACE MODULE]...:
// figures of the show's sound, one column for each version given.
//
// Stops into silence: every run of 10 ms or more after the first sound in
// which both sides stay within 32 of 0 (-60 dBFS; the card leaves a voice at
// volume 0 a few units from 0), with the peak level of the 5 ms before it in
// fractions of full scale. A cut leaves the mix's level there; a fade leaves
// next to nothing.
//
// The bass: each channel that plays the bass instrument alone through our
// player and card for the show's length, and at each of its bass notes the
// time from the note's start to the first 5 ms block 20 dB below the note's
// loudest block (of its first 60 ms), or to the channel's next note if that
// comes first.
//
// The low end and the air: each scene's and phase's level in the band
// 20-60 Hz and in the band 5-16 kHz (each two second-order high-passes at
// its bottom, two low-passes at its top) and in all, as RMS in dB of full
// scale over the scene, from the trace's enter lines.
//
// The cuts: before each scene's or phase's start, the time the mix has spent
// in 5 ms blocks below -40 dBFS up to it, and the level of its first 20 ms:
// a cut the music marks drops out before it and hits on it.
//
// The stereo picture: each scene's width, the level of the side (left -
// right) against the mid (left + right) in dB, lower for a narrower
// picture, in all and above 250 Hz (a low end in the middle narrows the
// first); and the low end's balance, the left side's level at 40-250 Hz
// against the right's, which a bass on one side leans its way.
//
// The end: the level of the show's last 50 ms and the peak of its last
// 5 ms, where the show's exit stops the sound; a song that has faded out
// leaves nothing there.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "solo_render.h"
#include "support/s3m_reader.h"

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr std::size_t kWavHeader = 44;
constexpr double kFullScale = 32768;
constexpr long kBlock = kRate / 200;       // 5 ms
constexpr long kShortestSilence = 2 * kBlock;  // 10 ms
constexpr int kSilent = 32;                    // -60 dBFS
constexpr double kTarget = 0.02;
constexpr double kQuietDb = -40;              // a drop before a cut
constexpr int kBassInstrument = 6;
constexpr int kChannels = 10;

struct TraceLine {
  long tick = 0;
  std::string kind, value;
};

struct Version {
  std::string label;
  std::vector<double> mono;  // (left + right) / 2, in fractions of full scale
  std::vector<double> side;  // (left - right) / 2
  std::vector<double> left, right;
  std::vector<std::int16_t> stereo;
  std::vector<TraceLine> trace;
  std::vector<std::uint8_t> module;
  long offset = 0;  // WAV frame of tick t = FrameOfTick(t) + offset
  long endTick = 0;
};

std::vector<TraceLine> ReadTrace(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<TraceLine> lines;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    TraceLine t;
    if (words >> t.tick >> t.kind >> t.value && t.kind != "frame") lines.push_back(t);
  }
  return lines;
}

// The tick of the first row with a note puts the trace's ticks on the WAV:
// that tick's row was played on the tick before, as the player publishes
// the position before it moves.
long WavOffset(const Version& v, const song_test::Module& m) {
  long first_sound = 0;
  while (first_sound < static_cast<long>(v.stereo.size() / 2) && v.stereo[2 * first_sound] == 0 &&
         v.stereo[2 * first_sound + 1] == 0) {
    ++first_sound;
  }
  for (const TraceLine& t : v.trace) {
    if (t.kind != "pos") continue;
    const int position = std::stoi(t.value, nullptr, 16);
    const int entry = position >> 9, row = position & 0xFF;
    if (row >= 64 || entry + 1 >= static_cast<int>(m.orders.size())) continue;
    for (const auto& e : m.patterns[m.orders[entry]].rows[row]) {
      if (e.note >= 0 && e.instrument > 0) return first_sound - 1 - song_bench::FrameOfTick(t.tick);
    }
  }
  throw std::runtime_error("the trace starts no notes");
}

Version Load(const std::string& label, const std::string& wav, const std::string& trace, const std::string& module) {
  Version v;
  v.label = label;
  const auto bytes = song_test::ReadFileBytes(wav);
  if (bytes.size() < kWavHeader) throw std::runtime_error(wav + " is not a WAV file");
  v.stereo.resize((bytes.size() - kWavHeader) / 2);
  std::memcpy(v.stereo.data(), bytes.data() + kWavHeader, v.stereo.size() * 2);
  for (std::size_t n = 0; n + 1 < v.stereo.size(); n += 2) {
    v.left.push_back(v.stereo[n] / kFullScale);
    v.right.push_back(v.stereo[n + 1] / kFullScale);
    v.mono.push_back((v.left.back() + v.right.back()) / 2);
    v.side.push_back((v.left.back() - v.right.back()) / 2);
  }
  v.trace = ReadTrace(trace);
  v.module = song_test::ReadFileBytes(module);
  v.offset = WavOffset(v, song_test::ReadModule(v.module));
  for (const TraceLine& t : v.trace) {
    if (t.kind == "end") v.endTick = t.tick;
  }
  return v;
}

long TickOfFrame(const Version& v, long frame) {
  return static_cast<long>(std::lround(static_cast<double>(frame - v.offset) / (static_cast<double>(kRate) * 23863 / 1193182)));
}

struct Stop {
  long tick = 0;
  double before = 0;  // peak of the 5 ms before, fractions of full scale
};

std::vector<Stop> StopsIntoSilence(const Version& v) {
  const long frames = static_cast<long>(v.stereo.size() / 2);
  auto silent = [&](long n) { return std::abs(v.stereo[2 * n]) <= kSilent && std::abs(v.stereo[2 * n + 1]) <= kSilent; };
  std::vector<Stop> stops;
  long n = 0;
  while (n < frames && silent(n)) ++n;  // before the first sound
  while (n < frames) {
    if (!silent(n)) {
      ++n;
      continue;
    }
    long end = n;
    while (end < frames && silent(end)) ++end;
    if (end - n >= kShortestSilence) {
      int peak = 0;
      for (long k = std::max(0L, n - kBlock); k < n; ++k) {
        peak = std::max({peak, std::abs(int{v.stereo[2 * k]}), std::abs(int{v.stereo[2 * k + 1]})});
      }
      stops.push_back({TickOfFrame(v, n), peak / kFullScale});
    }
    n = end;
  }
  return stops;
}

// Level in dB of each 5 ms block.
std::vector<double> Blocks(const std::vector<double>& mono, long from, long to) {
  std::vector<double> db;
  for (long at = from; at + kBlock <= to; at += kBlock) {
    double power = 0;
    for (long i = at; i < at + kBlock; ++i) power += mono[static_cast<std::size_t>(i)] * mono[static_cast<std::size_t>(i)];
    db.push_back(10 * std::log10(power / kBlock + 1e-20));
  }
  return db;
}

struct Decay {
  double ms = 0;
  bool cut = false;  // the next note came before the 20 dB fall
};

// The bass notes of one channel alone.
std::vector<Decay> BassDecaysOn(const Version& v, const song_test::Module& m, int channel) {
  struct Start {
    long frame = 0;
    bool bass = false;
  };
  std::vector<Start> starts;  // the channel's notes
  const auto solo = song_bench::Solo(v.module, channel);
  const auto stereo = song_bench::RenderRows(solo, m, v.endTick, [&](long tick, int, const song_test::Row& row) {
    for (const auto& e : row) {
      if (e.channel == channel && e.note >= 0 && e.instrument > 0) {
        starts.push_back({song_bench::FrameOfTick(tick - 1), e.instrument == kBassInstrument});
      }
    }
  });
  std::vector<double> mono;
  for (std::size_t n = 0; n + 1 < stereo.size(); n += 2) mono.push_back((stereo[n] + stereo[n + 1]) / 2.0 / kFullScale);
  std::vector<Decay> decays;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    if (!starts[i].bass) continue;
    const long from = starts[i].frame;
    const long to = std::min<long>(i + 1 < starts.size() ? starts[i + 1].frame : from + kRate, static_cast<long>(mono.size()));
    const auto db = Blocks(mono, from, to);
    if (db.empty()) continue;
    const auto peak = std::max_element(db.begin(), db.begin() + std::min<long>(12, static_cast<long>(db.size())));
    const auto fall = std::find_if(peak, db.end(), [&](double x) { return x < *peak - 20; });
    decays.push_back({5.0 * static_cast<double>(fall - db.begin()), fall == db.end()});
  }
  return decays;
}

std::vector<Decay> BassDecays(const Version& v) {
  const song_test::Module m = song_test::ReadModule(v.module);
  std::vector<Decay> decays;
  for (int channel = 0; channel < kChannels; ++channel) {
    bool plays = false;
    for (const auto& e : song_test::PlayedEntries(m)) plays = plays || (e.channel == channel && e.instrument == kBassInstrument);
    if (!plays) continue;
    const auto some = BassDecaysOn(v, m, channel);
    decays.insert(decays.end(), some.begin(), some.end());
  }
  return decays;
}

// Second-order Butterworth sections, by the bilinear transform.
struct Biquad {
  double b0, b1, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  static Biquad Make(double hz, bool high) {
    const double k = std::tan(kPi * hz / kRate), q = std::sqrt(0.5), norm = 1 / (1 + k / q + k * k);
    Biquad f{};
    if (high) {
      f.b0 = norm, f.b1 = -2 * norm, f.b2 = norm;
    } else {
      f.b0 = k * k * norm, f.b1 = 2 * f.b0, f.b2 = f.b0;
    }
    f.a1 = 2 * (k * k - 1) * norm, f.a2 = (1 - k / q + k * k) * norm;
    return f;
  }
  double operator()(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return y;
  }
};

std::vector<double> Band(const std::vector<double>& signal, double low_hz, double high_hz) {
  Biquad stages[] = {Biquad::Make(low_hz, true), Biquad::Make(low_hz, true), Biquad::Make(high_hz, false),
                     Biquad::Make(high_hz, false)};
  std::vector<double> out(signal.size());
  for (std::size_t n = 0; n < signal.size(); ++n) {
    double x = signal[n];
    for (Biquad& s : stages) x = s(x);
    out[n] = x;
  }
  return out;
}

double RmsDb(const std::vector<double>& v, long from, long to) {
  from = std::max(0L, from), to = std::min<long>(to, static_cast<long>(v.size()));
  double power = 0;
  for (long i = from; i < to; ++i) power += v[static_cast<std::size_t>(i)] * v[static_cast<std::size_t>(i)];
  return 10 * std::log10(power / static_cast<double>(std::max(1L, to - from)) + 1e-20);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || (argc - 1) % 4 != 0) {
    std::fprintf(stderr, "usage: mix_figures LABEL SHOW.wav SHOW.trace MODULE.s3m [LABEL WAV TRACE MODULE]...\n");
    return 2;
  }
  try {
    std::vector<Version> versions;
    for (int i = 1; i + 3 < argc; i += 4) versions.push_back(Load(argv[i], argv[i + 1], argv[i + 2], argv[i + 3]));

    std::printf("== Stops into silence (10 ms or more below -60 dBFS after the first sound): the peak of the 5 ms\n"
                "   before each, in fractions of full scale (target: below %.2f)\n", kTarget);
    for (const Version& v : versions) {
      const auto stops = StopsIntoSilence(v);
      double worst = 0;
      int over = 0;
      std::string list;
      for (const Stop& s : stops) {
        worst = std::max(worst, s.before);
        over += s.before >= kTarget;
        char item[48];
        std::snprintf(item, sizeof item, " %ld:%.3f", s.tick, s.before);
        list += item;
      }
      std::printf("   %-10s %2zu stops, largest %.4f, %d at %.2f or more; at ticks:%s\n", v.label.c_str(), stops.size(), worst,
                  over, kTarget, list.empty() ? " none" : list.c_str());
    }

    std::printf("== The bass (instrument %d, each of its channels alone): ms from each note's start to 20 dB below its\n"
                "   peak, or to the channel's next note\n", kBassInstrument);
    for (const Version& v : versions) {
      auto decays = BassDecays(v);
      std::vector<double> fell;
      int cut = 0;
      for (const Decay& d : decays) {
        if (d.cut) {
          ++cut;
        } else {
          fell.push_back(d.ms);
        }
      }
      std::sort(fell.begin(), fell.end());
      if (fell.empty()) {
        std::printf("   %-10s %zu notes, none falls 20 dB before the next\n", v.label.c_str(), decays.size());
        continue;
      }
      std::printf("   %-10s %zu notes: -20 dB at %.0f ms (median; quartiles %.0f and %.0f, range %.0f to %.0f); %d cut by the next note first\n",
                  v.label.c_str(), decays.size(), fell[fell.size() / 2], fell[fell.size() / 4], fell[3 * fell.size() / 4],
                  fell.front(), fell.back(), cut);
    }

    std::printf("== The end: the show's last 50 ms, RMS, and the peak of its last 5 ms, in dBFS (a song faded out\n"
                "   leaves below -60)\n");
    for (const Version& v : versions) {
      const long end = static_cast<long>(v.mono.size());
      double peak = 0;
      for (long n = std::max(0L, end - kBlock); n < end; ++n) peak = std::max(peak, std::fabs(v.mono[static_cast<std::size_t>(n)]));
      std::printf("   %-10s %6.1f %6.1f\n", v.label.c_str(), RmsDb(v.mono, end - 10 * kBlock, end), 20 * std::log10(peak + 1e-10));
    }

    std::printf("== The low end and the air: each scene's level at 20-60 Hz, at 5-16 kHz and in all, RMS in dBFS\n   %-24s",
                "scene (from tick)");
    for (const Version& v : versions) std::printf(" %10s %6s %6s", (v.label + " low").c_str(), "air", "all");
    std::printf("\n");
    std::vector<std::vector<double>> bands, airs;
    for (const Version& v : versions) {
      bands.push_back(Band(v.mono, 20, 60));
      airs.push_back(Band(v.mono, 5000, 16000));
    }
    const Version& first = versions.front();
    std::vector<TraceLine> enters;
    for (const TraceLine& t : first.trace) {
      if (t.kind == "enter") enters.push_back(t);
    }
    // Calls row(k, from, to) for each scene and version, the frames of the scene in version k.
    auto each_scene = [&](auto row) {
      for (std::size_t s = 0; s < enters.size(); ++s) {
        const long from_tick = enters[s].tick, to_tick = s + 1 < enters.size() ? enters[s + 1].tick : first.endTick;
        std::printf("   %-24s", (enters[s].value + " " + std::to_string(from_tick)).c_str());
        for (std::size_t k = 0; k < versions.size(); ++k) {
          const Version& v = versions[k];
          row(k, song_bench::FrameOfTick(from_tick) + v.offset, song_bench::FrameOfTick(to_tick) + v.offset);
        }
        std::printf("\n");
      }
    };
    each_scene([&](std::size_t k, long from, long to) {
      std::printf(" %10.1f %6.1f %6.1f", RmsDb(bands[k], from, to), RmsDb(airs[k], from, to), RmsDb(versions[k].mono, from, to));
    });

    std::printf("== The cuts: before each scene or phase starts, how long the mix has been quiet (5 ms blocks below\n"
                "   %.0f dBFS, in ms), and the level of its first 20 ms in dBFS (a cut that hits out of a drop)\n   %-24s",
                kQuietDb, "scene (from tick)");
    for (const Version& v : versions) std::printf(" %10s %6s", (v.label + " quiet").c_str(), "hit");
    std::printf("\n");
    each_scene([&](std::size_t k, long from, long) {
      const std::vector<double>& mono = versions[k].mono;
      long quiet = from;
      while (quiet - kBlock >= 0 && RmsDb(mono, quiet - kBlock, quiet) < kQuietDb) quiet -= kBlock;
      std::printf(" %10ld %6.1f", (from - quiet) * 1000 / kRate, RmsDb(mono, from, from + 4 * kBlock));
    });

    std::printf("== The stereo picture: each scene's width (side against mid), in all and above 250 Hz, and its low\n"
                "   end's balance (left against right at 40-250 Hz), in dB\n   %-24s", "scene (from tick)");
    for (const Version& v : versions) std::printf(" %10s %6s %6s", (v.label + " width").c_str(), "above", "low");
    std::printf("\n");
    std::vector<std::vector<double>> lows_left, lows_right, mids_above, sides_above;
    for (const Version& v : versions) {
      lows_left.push_back(Band(v.left, 40, 250));
      lows_right.push_back(Band(v.right, 40, 250));
      mids_above.push_back(Band(v.mono, 250, 20000));
      sides_above.push_back(Band(v.side, 250, 20000));
    }
    each_scene([&](std::size_t k, long from, long to) {
      const Version& v = versions[k];
      std::printf(" %10.1f %6.1f %+6.1f", RmsDb(v.side, from, to) - RmsDb(v.mono, from, to),
                  RmsDb(sides_above[k], from, to) - RmsDb(mids_above[k], from, to),
                  RmsDb(lows_left[k], from, to) - RmsDb(lows_right[k], from, to));
    });
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mix_figures: %s\n", e.what());
    return 1;
  }
  return 0;
}
