// One frame of each tunnel scene's rendering, in time per pixel drawn.
#include <benchmark/benchmark.h>

#include "gfx/filters.h"
#include "gfx/planes.h"
#include "gfx/sine.h"
#include "scenes/emboss_light.h"
#include "scenes/lens_flares.h"
#include "scenes/light_tunnel.h"
#include "scenes/opening_tunnel.h"
#include "support/show_harness.h"

namespace {

constexpr int kWindowPixels = 180 * 200;
constexpr int kPlanePixels = 320 * 200;
constexpr int kLitPixels = 318 * 198;

// A machine to render on, with a busy texture in place of the picture.
struct Stage {
  // The harness member is built before this body runs, so the tables and sprites are made with a
  // machine already in place.
  Stage() {
    gfx::BuildSineTable();
    // Neighbours differ by 37 and rows by 75, modulo 256: pixel 1 is 37, the one below it 112.
    for (int i = 0; i < gfx::kPlaneSize; ++i) gfx::PlaneB[i] = static_cast<std::uint8_t>(i * 37 + i / 320 * 11);
    scenes::BuildFlareSprites();
  }
  testing_support::ShowHarness harness;
};

void PerPixel(benchmark::State& state, int pixels) {
  // Inverting the rate gives seconds per pixel: 1000 iterations of 36000 pixels in 0.9 s come out
  // as 25 ns.
  state.counters["per_pixel"] =
      benchmark::Counter(pixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void OpeningTunnelFrame(benchmark::State& state) {
  Stage stage;
  scenes::SetUpOpeningTunnel();
  for (auto _ : state) {
    scenes::RenderOpeningTunnel();
    // Both blurs sit inside the timed loop, so the per-pixel figure includes them.
    gfx::Blur8(gfx::PlaneC);
    gfx::Blur8(gfx::PlaneC);
    benchmark::DoNotOptimize(gfx::PlaneC.data());
  }
  PerPixel(state, kWindowPixels);
}
BENCHMARK(OpeningTunnelFrame);

void EmbossLightFrame(benchmark::State& state) {
  Stage stage;
  scenes::SetUpEmbossLight();
  std::int16_t x = 0;
  for (auto _ : state) {
    // 7 shares no factor with 320, so x takes all 320 values before repeating: 7, 14, up to 315,
    // then 2.
    x = static_cast<std::int16_t>((x + 7) % 320);
    scenes::EmbossLight(gfx::PlaneE, gfx::PlaneC, x, 100, &gfx::PlaneD);
    benchmark::DoNotOptimize(gfx::PlaneC.data());
  }
  PerPixel(state, kLitPixels);
}
BENCHMARK(EmbossLightFrame);

void LightTunnelFrame(benchmark::State& state) {
  Stage stage;
  scenes::SetUpLightTunnel();
  for (auto _ : state) {
    scenes::RenderLightTunnel();
    benchmark::DoNotOptimize(gfx::PlaneC.data());
  }
  PerPixel(state, kPlanePixels);
}
BENCHMARK(LightTunnelFrame);

void LightTunnelWithFlaresFrame(benchmark::State& state) {
  Stage stage;
  // Chosen before the set-up and left set afterwards, so a later benchmark needing another variant
  // must set its own.
  scenes::TunnelVariant = scenes::kFlareTunnel;
  scenes::SetUpLightTunnel();
  for (auto _ : state) {
    scenes::RenderLightTunnel();
    scenes::DrawLensFlares();
    gfx::Blur4(gfx::PlaneC);
    benchmark::DoNotOptimize(gfx::PlaneC.data());
  }
  PerPixel(state, kPlanePixels);
}
BENCHMARK(LightTunnelWithFlaresFrame);

// The blurs alone, on the busy texture: each pass is an in-place chain
// through every row.
template <void (*Blur)(gfx::Plane&), int kPixels>
void BlurPass(benchmark::State& state) {
  Stage stage;
  // Copied once, outside the loop: each later pass blurs the previous result, not the fresh
  // texture.
  gfx::CopyPlane(gfx::PlaneB, gfx::PlaneC);
  for (auto _ : state) {
    Blur(gfx::PlaneC);
    benchmark::DoNotOptimize(gfx::PlaneC.data());
  }
  PerPixel(state, kPixels);
}
BENCHMARK(BlurPass<gfx::Blur4, kPlanePixels>)->Name("Blur4Pass");
// Divides by the window's pixels, as OpeningTunnelFrame does, so the two figures can be compared.
BENCHMARK(BlurPass<gfx::Blur8, kWindowPixels>)->Name("Blur8Pass");

}  // namespace
