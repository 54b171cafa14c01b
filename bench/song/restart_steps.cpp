// restart_steps SHOW.wav SHOW.trace [--all]: the clicks where notes start.
//
// The show's WAV: for every row of the trace that starts a note, the largest
// sample-to-sample step at the row's first frames against the largest step
// in the 10 ms before, and the step's excess over that. In the mix a new
// note's own attack counts too, so this is an upper bound on the clicks.
//
// Each channel alone, through our player and card for the show's length
// (the module with the other channels' notes passed over and their volumes
// 0): at every note the step from the last frame before the restart to the
// first after it, which is the click itself, against the 10 ms before; and
// the same at every volume change, which the card also takes in one frame.
//
// Prints the worst of each, the counts over 0.02 of full scale and the
// clipped samples; --all prints every note start too.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "music/clock.h"
#include "music/gus.h"
#include "solo_render.h"
#include "support/s3m_reader.h"

namespace {

constexpr std::size_t kWavHeader = 44;
constexpr long kBeforeFrames = 441;           // 10 ms
constexpr long kAtFrames = 3;                 // the frames a restart can fall in
constexpr double kTarget = 0.02;
constexpr int kFullScale = 32768;

struct NoteRow {
  long tick = 0;
  int entry = 0;
  int row = 0;
  std::string channels;
};

std::vector<NoteRow> NoteRows(const std::string& trace_path, const song_test::Module& m) {
  std::ifstream trace(trace_path);
  std::vector<NoteRow> rows;
  std::string line;
  while (std::getline(trace, line)) {
    std::istringstream words(line);
    long tick = 0;
    std::string kind, value;
    if (!(words >> tick >> kind >> value) || kind != "pos") continue;
    const int position = std::stoi(value, nullptr, 16);
    const int entry = position >> 9, row = position & 0xFF;
    if (row >= 64 || entry + 1 >= static_cast<int>(m.orders.size())) continue;
    NoteRow note{tick, entry, row, ""};
    for (const auto& e : m.patterns[m.orders[entry]].rows[row]) {
      if (e.note < 0 || e.instrument == 0) continue;
      if (!note.channels.empty()) note.channels += ',';
      note.channels += std::to_string(e.channel);
    }
    if (!note.channels.empty()) rows.push_back(note);
  }
  return rows;
}

// Largest step of either side over frames [from, to).
double LargestStep(const std::vector<std::int16_t>& stereo, long from, long to) {
  int largest = 0;
  const long frames = static_cast<long>(stereo.size() / 2);
  for (long n = std::max(from, 1L); n < std::min(to, frames); ++n) {
    for (int side = 0; side < 2; ++side) {
      largest = std::max(largest, std::abs(stereo[2 * n + side] - stereo[2 * (n - 1) + side]));
    }
  }
  return static_cast<double>(largest) / kFullScale;
}

struct Click {
  double step = 0, before = 0;
  long tick = 0;
  int position = 0;
  bool note = true;  // a restart, or else a volume change alone
};

// Channel `channel` alone for `ticks` ticks: the click at each of its notes.
std::vector<Click> SoloClicks(const song_test::Module& m, int channel, long ticks) {
  const auto module = song_bench::Solo(std::vector<std::uint8_t>(assets::MusicModule().begin(), assets::MusicModule().end()), channel);
  std::vector<Click> clicks;
  const auto stereo = song_bench::RenderRows(module, m, ticks, [&](long tick, int position, const song_test::Row& row) {
    for (const auto& e : row) {
      if (e.channel != channel) continue;
      const bool note = e.note >= 0 && e.instrument > 0;
      if (note || e.volume >= 0) clicks.push_back({0, 0, tick, position, note});
    }
  });
  // A tick publishes the row the tick before played.
  for (Click& c : clicks) {
    const long f = song_bench::FrameOfTick(c.tick - 1);
    c.step = LargestStep(stereo, f, f + 1);
    c.before = LargestStep(stereo, f - kBeforeFrames, f);
  }
  return clicks;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "--all") != 0)) {
    std::fprintf(stderr, "usage: restart_steps SHOW.wav SHOW.trace [--all]\n");
    return 2;
  }
  const bool all = argc == 4;
  try {
    const song_test::Module& m = song_test::CommittedModule();
    const auto bytes = song_test::ReadFileBytes(argv[1]);
    if (bytes.size() < kWavHeader) throw std::runtime_error("not a WAV file");
    std::vector<std::int16_t> stereo((bytes.size() - kWavHeader) / 2);
    std::memcpy(stereo.data(), bytes.data() + kWavHeader, stereo.size() * 2);
    const auto rows = NoteRows(argv[2], m);
    if (rows.empty()) throw std::runtime_error("the trace starts no notes");

    // The frame where the first note sounds puts the trace's ticks on the WAV.
    long first_sound = 0;
    while (first_sound < static_cast<long>(stereo.size() / 2) && stereo[2 * first_sound] == 0 &&
           stereo[2 * first_sound + 1] == 0) {
      ++first_sound;
    }
    const long offset = first_sound - 1 - song_bench::FrameOfTick(rows.front().tick);

    double worst = 0, worst_step = 0;
    int over = 0;
    const NoteRow* worst_row = &rows.front();
    if (all) std::printf("tick\tentry\trow\tchannels\tstep\tbefore\texcess\n");
    for (const NoteRow& r : rows) {
      const long f = song_bench::FrameOfTick(r.tick) + offset;
      const double at = LargestStep(stereo, f - 1, f + kAtFrames);
      const double before = LargestStep(stereo, f - 1 - kBeforeFrames, f - 1);
      const double excess = std::max(0.0, at - before);
      if (all) std::printf("%ld\t%d\t%d\t%s\t%.4f\t%.4f\t%.4f\n", r.tick, r.entry, r.row, r.channels.c_str(), at, before, excess);
      over += excess > kTarget;
      worst_step = std::max(worst_step, at);
      if (excess > worst) {
        worst = excess;
        worst_row = &r;
      }
    }
    long clipped = 0;
    for (std::int16_t s : stereo) clipped += s == 32767 || s == -32768;
    std::printf("note starts: %zu (the trace's first note at WAV frame %ld)\n", rows.size(), first_sound);
    std::printf("largest step at a note start: %.4f of full scale\n", worst_step);
    std::printf("worst restart step over the 10 ms before: %.4f of full scale (tick %ld, entry %d row %d, channels %s)\n",
                worst, worst_row->tick, worst_row->entry, worst_row->row, worst_row->channels.c_str());
    std::printf("restart steps over %.2f: %d\n", kTarget, over);
    std::printf("clipped samples: %ld\n", clipped);

    // The show's length in ticks, from the trace's last note row on.
    const long ticks = rows.back().tick + 64;
    std::printf("each channel alone, %ld ticks: the step at each restart\n", ticks);
    // Restarts, and volume changes alone: the card takes both at once.
    struct Worst {
      const Click* click = nullptr;
      int over = 0;
      int count = 0;
      // A step no larger than those of the 10 ms before is the sound's own.
      static double Excess(const Click& c) { return std::max(0.0, c.step - c.before); }
      void Take(const Click& c) {
        ++count;
        over += Excess(c) > kTarget;
        if (!click || Excess(c) > Excess(*click)) click = &c;
      }
    };
    double worst_restart = 0, worst_volume = 0;
    int restarts_over = 0, volumes_over = 0;
    for (int channel = 0; channel < music::ChannelCount; ++channel) {
      const auto clicks = SoloClicks(m, channel, ticks);
      Worst restarts, volumes;
      for (const Click& c : clicks) {
        if (all) {
          std::printf("channel %d\ttick %ld\tpos %04x\t%s\tstep %.4f\tbefore %.4f\n", channel, c.tick, c.position,
                      c.note ? "note" : "volume", c.step, c.before);
        }
        (c.note ? restarts : volumes).Take(c);
      }
      std::printf("  channel %d:", channel);
      for (const auto& [what, w] : {std::pair{"notes", &restarts}, std::pair{"volume changes", &volumes}}) {
        if (!w->click) continue;
        std::printf(" %d %s, worst %.4f over the %.4f before (pos %04x), %d over %.2f;", w->count, what, w->click->step,
                    w->click->before, w->click->position, w->over, kTarget);
      }
      std::printf("\n");
      if (restarts.click) worst_restart = std::max(worst_restart, Worst::Excess(*restarts.click));
      if (volumes.click) worst_volume = std::max(worst_volume, Worst::Excess(*volumes.click));
      restarts_over += restarts.over;
      volumes_over += volumes.over;
    }
    std::printf("worst restart step over the 10 ms before, channels alone: %.4f of full scale; %d over %.2f\n",
                worst_restart, restarts_over, kTarget);
    std::printf("worst volume-change step over the 10 ms before, channels alone: %.4f of full scale; %d over %.2f\n",
                worst_volume, volumes_over, kTarget);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "restart_steps: %s\n", e.what());
    return 1;
  }
  return 0;
}
