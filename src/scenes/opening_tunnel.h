// The opening tunnel: the loaded picture in PlaneB wrapped round the screen
// centre as a slowly turning flat ring, shown through a 180-pixel window in
// the amber palette, its inner disc lit only by what the blur spreads in.
#pragma once

#include <cstdint>

namespace scenes {

namespace opening_tunnel {
extern std::uint16_t AngleScroll;  // 100 at start
extern std::uint16_t DepthScroll;  // 140 at start, never moves

// The song position before the first row is played.
inline constexpr std::uint16_t kBeforeFirstRow = 0xFE3F;
inline constexpr std::uint16_t kEndPosition = 0x003F;

// True once position shows the end row, or any later one: a frame that comes
// late may never see the end row itself.
constexpr bool ReachedEnd(std::uint16_t position) {
  return position >= kEndPosition && position != kBeforeFirstRow;
}
}  // namespace opening_tunnel

void ResetOpeningTunnel();

// The scene's set-up: black screen, amber palette, fresh maps, clear PlaneC.
void SetUpOpeningTunnel();
// Renders the ring into the window of PlaneC, leaving the inner disc alone.
void RenderOpeningTunnel();

void RunOpeningTunnel();

}  // namespace scenes
