// The whole song (188.64 s at 44,100 Hz, 16-bit stereo) in this process by
// our player and card, by libxmp with its linear interpolation and by
// libopenmpt with its defaults, each the best of five runs, rendered into
// memory and written nowhere; prints the times and ours over each peer's.
//
//   song_peers              the in-process figures
//   song_peers --wav FILE   one run of ours into FILE, to time as a whole
//                           process beside `xmp -o` (bench/music/song_figures)
#include <xmp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <libopenmpt/libopenmpt.hpp>
#include <vector>

#include "output/wav_writer.h"
#include "pc/gf1.h"
#include "pc/timing.h"
#include "song_timing.h"

namespace {

constexpr int kRuns = 5;
constexpr std::size_t kChunkFrames = 1024;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The module as committed, which the program carries.
std::vector<std::uint8_t> Module() {
  std::ifstream file(CORVAXIL_MODULE, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (bytes.empty()) {
    std::fprintf(stderr, "song_peers: cannot read %s\n", CORVAXIL_MODULE);
    std::exit(1);
  }
  return bytes;
}

double RenderXmp(const std::vector<std::uint8_t>& module) {
  const auto start = std::chrono::steady_clock::now();
  xmp_context context = xmp_create_context();
  if (xmp_load_module_from_memory(context, module.data(), static_cast<long>(module.size())) != 0 ||
      xmp_start_player(context, static_cast<int>(pc::kAudioHz), 0) != 0) {
    std::fprintf(stderr, "song_peers: libxmp cannot play the module\n");
    std::exit(1);
  }
  xmp_set_player(context, XMP_PLAYER_INTERP, XMP_INTERP_LINEAR);
  std::vector<std::int16_t> chunk(2 * kChunkFrames);
  for (std::uint64_t made = 0; made < song_bench::SongFrames(); made += kChunkFrames) {
    if (xmp_play_buffer(context, chunk.data(), static_cast<int>(chunk.size() * sizeof(std::int16_t)), 0) != 0) break;
  }
  xmp_end_player(context);
  xmp_release_module(context);
  xmp_free_context(context);
  return Seconds(start);
}

double RenderOpenMpt(const std::vector<std::uint8_t>& module) {
  const auto start = std::chrono::steady_clock::now();
  openmpt::module player(module);
  std::vector<std::int16_t> chunk(2 * kChunkFrames);
  for (std::uint64_t made = 0; made < song_bench::SongFrames(); made += kChunkFrames) {
    if (player.read_interleaved_stereo(static_cast<std::int32_t>(pc::kAudioHz), kChunkFrames, chunk.data()) == 0) break;
  }
  return Seconds(start);
}

template <typename Render>
double Best(Render render) {
  double best = 1e9;
  for (int run = 0; run < kRuns; ++run) best = std::min(best, render());
  return best;
}

int WriteOurs(const char* path) {
  output::WavWriter wav(path);
  song_bench::RenderSong([&wav](std::span<const std::int16_t> stereo) { wav.Append(stereo); });
  if (!wav.Finish() || !wav.Commit()) {
    std::fprintf(stderr, "song_peers: %s\n", wav.problem().c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--wav") == 0) return WriteOurs(argv[2]);
  if (argc != 1) {
    std::fprintf(stderr, "usage: song_peers [--wav FILE]\n");
    return 2;
  }
  const std::vector<std::uint8_t> module = Module();
  const double ours = Best([] { return song_bench::RenderSong(); });
  const double xmp = Best([&module] { return RenderXmp(module); });
  const double openmpt = Best([&module] { return RenderOpenMpt(module); });
  std::printf("in-process, best of %d: ours %.4f s (%s mixer), libxmp linear %.4f s, libopenmpt default %.4f s\n",
              kRuns, ours, pc::MixPathName(pc::FastestMixPath()), xmp, openmpt);
  std::printf("ours over libxmp linear %.3f\nours over libopenmpt %.3f\n", ours / xmp, ours / openmpt);
  return 0;
}
