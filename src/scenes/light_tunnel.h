// The light tunnel: PlaneB mapped round the centre by angle and along the
// tunnel by perspective depth, streaming towards the viewer, brighter
// towards the edges, with a black hole at the far end. Run three times: plain,
// embossed and zoomed, and with lens flares.
#pragma once

#include <array>
#include <cstdint>

namespace scenes {

// Set by the sequencer before each run and never set back.
extern std::uint8_t TunnelVariant;
extern std::uint16_t KeepLastFrame;  // non-zero: the last frame stays on the screen

inline constexpr std::uint8_t kPlainTunnel = 0;
inline constexpr std::uint8_t kFlareTunnel = 1;
inline constexpr std::uint8_t kEmbossedZoomTunnel = 255;

namespace light_tunnel {
// All 0 at start and carried on from run to run.
extern std::uint16_t AngleScroll;
extern std::uint16_t DepthScroll;
extern std::uint16_t ZoomAngle;         // half degrees
extern std::uint16_t ZoomWindowOffset;  // top-left of the shown window in PlaneC

// Texture row for each distance from 16 on: 1608 / (distance - 6).
inline constexpr int kDepthEntries = 190;
extern std::array<std::uint8_t, kDepthEntries> DepthTable;
}  // namespace light_tunnel

// Back to the start: plain variant, nothing kept, all scrolls 0.
void ResetLightTunnel();

// The run's set-up: depth table, grey palette, tiled (and in the embossed
// run, self-lit) texture, fresh maps.
void SetUpLightTunnel();
// Renders the whole tunnel into PlaneC.
void RenderLightTunnel();
// Swings the zoom window one step.
void MoveZoomWindow();

void RunLightTunnel(std::uint16_t end_position, std::uint16_t fade_position);

}  // namespace scenes
