// Shared set-up for the scene tests: a headless machine in graphics mode with
// the sine table built, and a tick that counts frame periods as the player
// does before handing over to the test's own script.
#pragma once

#include <cstdint>
#include <functional>
#include <random>

#include "gfx/planes.h"
#include "gfx/sine.h"
#include "scenes/tunnel_maps.h"
#include "support/show_harness.h"

namespace tunnels_test {

class SceneMachine : public testing_support::ShowHarness {
 public:
  SceneMachine() {
    gfx::SetVideoMode(0x13);
    gfx::BuildSineTable();
  }

  // Runs each(tick) on every tick after the frame period count.
  void Drive(std::function<void(std::uint64_t)> each) {
    InstallTick([each = std::move(each)](std::uint64_t tick) {
      CountFramePeriod(tick);
      each(tick);
    });
  }
};

// A texture with no zero byte, different along rows and columns.
inline void FillPattern(gfx::Plane& plane) {
  for (int i = 0; i < gfx::kPlaneSize; ++i) plane[i] = static_cast<std::uint8_t>(1 + (i % 320 * 3 + i / 320 * 7) % 250);
}

// The tunnel renders' lookup of one pixel at a time: the texel of PlaneB that
// pixel i shows for a row value and the two scrolls.
inline int TunnelTexel(int i, std::uint16_t row_value, std::uint16_t angle_scroll, std::uint16_t depth_scroll) {
  const auto rows = scenes::BuildRowOffsetTable();
  return gfx::PlaneB[rows[scenes::TunnelRow(row_value, depth_scroll)] +
                     scenes::TunnelColumn(scenes::AngleMap()[i], scenes::QuadrantOffset(i % 320, i / 320), angle_scroll)];
}

// A noisy texture in PlaneB.
inline void FillNoise(gfx::Plane& plane) {
  std::mt19937 random(11);
  for (auto& texel : plane) texel = static_cast<std::uint8_t>(random());
}

inline bool AllZero(const gfx::Plane& plane) {
  for (std::uint8_t v : plane) {
    if (v != 0) return false;
  }
  return true;
}

}  // namespace tunnels_test
