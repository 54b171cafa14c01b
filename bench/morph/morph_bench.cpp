// One frame of the morph object, one pass of the credits morph and one pass
// of the greetings dissolve, on the headless machine.
#include <benchmark/benchmark.h>

#include "gfx/planes.h"
#include "gfx/sine.h"
#include "music/clock.h"
#include "scenes/credits_morph.h"
#include "scenes/greetings_dissolve.h"
#include "scenes/morph_object.h"
#include "support/show_harness.h"

namespace {

using testing_support::ShowHarness;

// The object in the middle of the screen, rocked off its rest angles and
// textured everywhere it is drawn.
void MorphObjectFrame(benchmark::State& state) {
  ShowHarness harness;
  gfx::BuildSineTable();
  gfx::PlaneF.fill(100);
  gfx::PlaneD.fill(200);
  scenes::SlideX = 0;
  scenes::SlideY = 0;
  scenes::SpinPhase = 90;
  scenes::SetRockingAngles();
  for (auto _ : state) {
    state.PauseTiming();
    gfx::CopyPlane(gfx::PlaneD, gfx::PlaneC);
    gfx::ClearPlane(gfx::PlaneE);
    state.ResumeTiming();
    scenes::TransformVertices();
    scenes::DrawFaces();
    benchmark::DoNotOptimize(gfx::PlaneC[32160]);
  }
}
BENCHMARK(MorphObjectFrame)->Unit(benchmark::kMicrosecond);

// Passes in the middle of a page change, so every byte has a step to make.
template <bool (*Pass)(), std::uint16_t kPosition>
void TextPass(benchmark::State& state) {
  ShowHarness harness;
  gfx::PlaneA.fill(255);
  music::MusicPosition = kPosition;
  gfx::PlaneC.fill(255);
  gfx::PlaneE.fill(255);
  for (auto _ : state) {
    state.PauseTiming();
    gfx::VideoMemory().fill(128);
    state.ResumeTiming();
    benchmark::DoNotOptimize(Pass());
  }
}
BENCHMARK(TextPass<scenes::CreditsPass, 3100>)->Name("CreditsPass")->Unit(benchmark::kMicrosecond);
BENCHMARK(TextPass<scenes::GreetingsPass, 8000>)->Name("GreetingsPass")->Unit(benchmark::kMicrosecond);

}  // namespace
