// The surface presenter's scaler: one picture that changed everywhere, and
// one whose change is a small box, at the window sizes of --scale 1, 3 and
// 5 and of a 1920x1080 full screen. In the show a new picture comes every
// few dozen milliseconds, by when the window's pixels have left the caches;
// the cold runs draw into one of several windows in turn to be the same.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "picture/picture_layout.h"

namespace {

struct Size {
  int width;
  int height;
};
constexpr Size kSizes[] = {{320, 240}, {960, 720}, {1600, 1200}, {1920, 1080}};

void Frames(pc::FrameBuffer& a, pc::FrameBuffer& b) {
  std::mt19937 random(7);
  for (std::size_t i = 0; i < a.size(); ++i) {
    a[i] = static_cast<std::uint8_t>(random());
    b[i] = static_cast<std::uint8_t>(a[i] + 1);
  }
}

picture::PictureScaler::Colours Colours() {
  picture::PictureScaler::Colours colours;
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x010307);
  return colours;
}

// Draws a and b in turn into a window of the size the state names; a cold
// run takes turns over windows that together outgrow the caches, with a
// scaler for each.
void DrawInTurn(benchmark::State& state, const pc::FrameBuffer& a, const pc::FrameBuffer& b, bool cold) {
  const Size size = kSizes[state.range(0)];
  const auto colours = Colours();
  const std::size_t window_bytes = static_cast<std::size_t>(size.width * size.height) * 4;
  const std::size_t count = cold ? std::max<std::size_t>(2, (std::size_t{128} << 20) / window_bytes) : 1;
  std::vector<std::vector<std::uint32_t>> windows(count, std::vector<std::uint32_t>(window_bytes / 4));
  std::vector<picture::PictureScaler> scalers(count);
  for (picture::PictureScaler& scaler : scalers) scaler.Resize(size.width, size.height);
  std::size_t turn = 0;
  for (auto _ : state) {
    const std::size_t i = turn % count;
    const bool odd = (turn / count) % 2 == 0;
    ++turn;
    benchmark::DoNotOptimize(scalers[i].Draw(odd ? a : b, colours, 0xFF000000u, windows[i].data(), size.width * 4));
  }
  state.SetLabel(std::to_string(size.width) + "x" + std::to_string(size.height));
}

void BM_WholePictureChanged(benchmark::State& state, bool cold) {
  pc::FrameBuffer a{};
  pc::FrameBuffer b{};
  Frames(a, b);
  DrawInTurn(state, a, b, cold);
}
BENCHMARK_CAPTURE(BM_WholePictureChanged, warm, false)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WholePictureChanged, cold, true)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_SmallBoxChanged(benchmark::State& state, bool cold) {
  pc::FrameBuffer a{};
  pc::FrameBuffer b{};
  Frames(a, b);
  b = a;
  for (int y = 80; y < 96; ++y)
    for (int x = 150; x < 170; ++x) b[static_cast<std::size_t>(y * 320 + x)] ^= 0x0F;
  DrawInTurn(state, a, b, cold);
}
BENCHMARK_CAPTURE(BM_SmallBoxChanged, warm, false)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SmallBoxChanged, cold, true)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace
