/*
 * Wraps the picture in PlaneB round the centre as a turning ring and shows it until the song
 * reaches the end position or QuitFlag is set. PlaneC is not cleared between frames: the ring is
 * rewritten each time while the inner disc keeps the last blurred frame, so light creeps inwards.
 * The scrolls are put back by ResetOpeningTunnel, not by the set-up.
 */
#include "scenes/opening_tunnel.h"

#include <algorithm>

#include "gfx/filters.h"
#include "gfx/planes.h"
#include "music/clock.h"
#include "scenes/tunnel_maps.h"

namespace scenes {

namespace opening_tunnel {

std::uint16_t AngleScroll = 100;
std::uint16_t DepthScroll = 140;

}  // namespace opening_tunnel

namespace {

using opening_tunnel::AngleScroll;
using opening_tunnel::DepthScroll;

constexpr int kWindowLeft = 70;
constexpr int kWindowWidth = 180;
constexpr int kShownTop = 5;
constexpr int kShownRows = 190;
constexpr int kInnerDisc = 48;
constexpr std::uint16_t kDepth = 140;
constexpr std::uint16_t kLowestScroll = 5;

void ShowWindow() {
  gfx::Plane& video = gfx::VideoMemory();
  for (int y = kShownTop; y < kShownTop + kShownRows; ++y) {
    const auto from = gfx::PlaneC.begin() + y * gfx::kWidth + kWindowLeft;
    std::copy(from, from + kWindowWidth, video.begin() + y * gfx::kWidth + kWindowLeft);
  }
}

void TurnRing() {
  --AngleScroll;
  // The scroll counts down and turns over before it can pass zero: 5 becomes 4, below the limit,
  // and gains one kTextureTurn.
  if (AngleScroll < kLowestScroll) AngleScroll = static_cast<std::uint16_t>(AngleScroll + kTextureTurn);
  DepthScroll = kDepth;
}

}  // namespace

void ResetOpeningTunnel() {
  AngleScroll = 100;
  DepthScroll = kDepth;
}

void RenderOpeningTunnel() {
  const gfx::Plane& distances = DistanceMap();
  std::array<std::uint16_t, kWindowWidth> texels;
  std::array<std::uint8_t, kWindowWidth> seen;
  for (int y = 0; y < gfx::kHeight; ++y) {
    const int start = y * gfx::kWidth + kWindowLeft;
    // The distance itself is the row value: the picture's rows run outwards.
    TunnelTexelOffsets(&ColumnMap()[start], &distances[start], kWindowWidth, AngleScroll, DepthScroll, texels.data());
    for (int x = 0; x < kWindowWidth; ++x) seen[x] = gfx::PlaneB[texels[x]];
    // The inner disc keeps what the plane had; as a mask rather than a
    // choice, so that the compiler vectorises the loop.
    for (int x = 0; x < kWindowWidth; ++x) {
      // Distance 47 gives 0xFF and keeps the pixel, 48 gives 0 and takes the texel.
      const auto keep = static_cast<std::uint8_t>(distances[start + x] < kInnerDisc ? 0xFF : 0);
      std::uint8_t& pixel = gfx::PlaneC[start + x];
      pixel = static_cast<std::uint8_t>((pixel & keep) | (seen[x] & ~keep));
    }
  }
}

void SetUpOpeningTunnel() {
  gfx::ClearVideo();
  gfx::SetPalette(gfx::AmberPaletteUpload());
  BuildTunnelMaps();
  // Rendering skips the inner disc, so without this it would start from whatever PlaneC held.
  gfx::ClearPlane(gfx::PlaneC);
  music::FrameFlag = 0;
}

void RunOpeningTunnel() {
  SetUpOpeningTunnel();
  for (;;) {
    RenderOpeningTunnel();
    music::WaitFrameFlag();
    // The blur changes PlaneC itself, so its result feeds the next frame's inner disc.
    gfx::Blur8(gfx::PlaneC);
    gfx::Blur8(gfx::PlaneC);
    gfx::WaitRetrace();
    ShowWindow();
    TurnRing();
    if (music::QuitFlag.load() != 0) return;
    // Only the timed end clears PlaneC; a quit has already returned and leaves the last frame in
    // it.
    if (opening_tunnel::ReachedEnd(music::MusicPosition.load())) {
      gfx::ClearPlane(gfx::PlaneC);
      return;
    }
  }
}

}  // namespace scenes
