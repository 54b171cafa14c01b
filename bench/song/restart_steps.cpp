// restart_steps SHOW.wav SHOW.trace [--all]: the clicks of the show's sound
// where notes start. For every row of the trace that starts a note, the
// largest sample-to-sample step of the WAV at the row's first frames against
// the largest step in the 10 ms before; the step's excess over that is what
// a restart adds. Prints the worst, the count over 0.02 of full scale and the
// clipped samples; --all prints every note start too.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/timing.h"
#include "song/s3m_reader.h"

namespace {

constexpr std::uint64_t kTickClocks = 23863;  // the player's timer divisor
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
      if (e.note >= 0 && e.instrument > 0) note.channels += (note.channels.empty() ? "" : ",") + std::to_string(e.channel);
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
    auto frame_of = [](long tick) { return static_cast<long>(pc::AudioFramesBefore(static_cast<std::uint64_t>(tick) * kTickClocks)); };
    const long offset = first_sound - 1 - frame_of(rows.front().tick);

    double worst = 0, worst_step = 0;
    int over = 0;
    const NoteRow* worst_row = &rows.front();
    if (all) std::printf("tick\tentry\trow\tchannels\tstep\tbefore\texcess\n");
    for (const NoteRow& r : rows) {
      const long f = frame_of(r.tick) + offset;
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
  } catch (const std::exception& e) {
    std::fprintf(stderr, "restart_steps: %s\n", e.what());
    return 1;
  }
  return 0;
}
