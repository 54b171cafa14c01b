// The whole song through our player and card, written nowhere. Prints the
// seconds of sound made and the wall seconds it took, best of five runs.
// Compared with the players by bench/run_figures and, in-process, by
// bench/music/song_figures.
#include <algorithm>
#include <cstdio>

#include "pc/timing.h"
#include "song_timing.h"

int main() {
  double best = 1e9;
  for (int run = 0; run < 5; ++run) best = std::min(best, song_bench::RenderSong());
  std::printf("%.2f s of sound in %.4f s\n", static_cast<double>(song_bench::SongFrames()) / pc::kAudioHz, best);
  return 0;
}
