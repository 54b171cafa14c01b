/*
 * Draws a tunnel by finding a texel of PlaneB for each screen pixel through angle and distance
 * maps, and runs it as a scene timed by the music. RunLightTunnel builds tables and maps once,
 * then each pass renders PlaneC, shows it whole or enlarged, and moves the scrolls, zoom window
 * and palette. Set-up leaves the scrolls and zoom angle alone, so a later run goes on where the
 * last one stopped unless ResetLightTunnel comes between.
 */
#include "scenes/light_tunnel.h"

#include "gfx/filters.h"
#include "gfx/planes.h"
#include "gfx/sine.h"
#include "music/clock.h"
#include "scenes/emboss_light.h"
#include "scenes/lens_flares.h"
#include "scenes/tunnel_maps.h"

namespace scenes {

std::uint8_t TunnelVariant = kPlainTunnel;
std::uint16_t KeepLastFrame = 0;

namespace light_tunnel {

std::uint16_t AngleScroll = 0;
std::uint16_t DepthScroll = 0;
std::uint16_t ZoomAngle = 0;
std::uint16_t ZoomWindowOffset = 0;
std::array<std::uint8_t, kDepthEntries> DepthTable{};

}  // namespace light_tunnel

namespace {

using light_tunnel::AngleScroll;
using light_tunnel::DepthScroll;
using light_tunnel::DepthTable;
using light_tunnel::ZoomAngle;
using light_tunnel::ZoomWindowOffset;

constexpr int kFarEnd = 16;  // nearer the centre than this is the black hole
constexpr int kDepthScale = 1608;
constexpr int kDepthBias = 6;
constexpr std::uint8_t kStartGrey = 44;
constexpr std::int16_t kSelfLight = 94;
constexpr std::uint16_t kZoomStep = 15;
constexpr int kZoomColumns = 160;
constexpr int kZoomRows = 100;
constexpr std::uint16_t kDepthStep = 3;

// Each pixel's texture row value, DepthTable at its distance; 0 in the hole,
// which is drawn black whatever it reads.
gfx::Plane RowValues{};

void BuildDepthTable() {
  // Starting at 16 keeps the divisor at 10 or more and the result within a byte: entry 16 is 1608
  // / 10 = 160, entry 189 is 1608 / 183 = 8. Lower entries are left untouched.
  for (int i = kFarEnd; i < light_tunnel::kDepthEntries; ++i) {
    DepthTable[i] = static_cast<std::uint8_t>(kDepthScale / (i - kDepthBias));
  }
}

void BuildRowValues() {
  const gfx::Plane& distances = DistanceMap();
  for (int i = 0; i < gfx::kPlaneSize; ++i) {
    // Needs DepthTable and the maps ready, and every distance below 190, the table's size.
    RowValues[i] = distances[i] < kFarEnd ? 0 : DepthTable[distances[i]];
  }
}

// Wraps only above 185, where the lookup wraps from 185 on.
void WrapScroll(std::uint16_t& scroll) {
  if (scroll > kLookupWrap) scroll = static_cast<std::uint16_t>(scroll - kTextureTurn);
}

// The window of PlaneC at ZoomWindowOffset, every byte as a 2 x 2 block.
void ShowZoomedWindow() {
  gfx::Plane& video = gfx::VideoMemory();
  for (int j = 0; j < kZoomRows; ++j) {
    const int from = ZoomWindowOffset + j * gfx::kWidth;
    const int to = 2 * j * gfx::kWidth;
    for (int i = 0; i < kZoomColumns; ++i) {
      const std::uint8_t v = gfx::PlaneC[from + i];
      video[to + 2 * i] = v;
      video[to + 2 * i + 1] = v;
      video[to + gfx::kWidth + 2 * i] = v;
      video[to + gfx::kWidth + 2 * i + 1] = v;
    }
  }
}

}  // namespace

void ResetLightTunnel() {
  TunnelVariant = kPlainTunnel;
  KeepLastFrame = 0;
  AngleScroll = 0;
  DepthScroll = 0;
  ZoomAngle = 0;
  ZoomWindowOffset = 0;
  DepthTable.fill(0);
}

void SetUpLightTunnel() {
  BuildDepthTable();
  gfx::WorkPalette.fill(kStartGrey);
  TileTextureSquare();
  gfx::ClearVideo();
  gfx::SetPalette(gfx::WorkPalette);
  BuildTunnelMaps();
  // These are the same variants that RunLightTunnel shows zoomed. PlaneC can serve as scratch here
  // because rendering rewrites all of it.
  if (TunnelVariant != kPlainTunnel && TunnelVariant != kFlareTunnel) {
    EmbossLight(gfx::PlaneB, gfx::PlaneC, kSelfLight, kSelfLight, nullptr);
    gfx::CopyPlane(gfx::PlaneC, gfx::PlaneB);
  }
  BuildRowValues();
  music::FrameFlag = 0;
}

void RenderLightTunnel() {
  const gfx::Plane& distances = DistanceMap();
  std::array<std::uint16_t, gfx::kWidth> texels;
  std::array<std::uint8_t, gfx::kWidth> seen;
  for (int row = 0; row < gfx::kPlaneSize; row += gfx::kWidth) {
    TunnelTexelOffsets(&ColumnMap()[row], &RowValues[row], gfx::kWidth, AngleScroll, DepthScroll, texels.data());
    for (int x = 0; x < gfx::kWidth; ++x) seen[x] = gfx::PlaneB[texels[x]];
    for (int x = 0; x < gfx::kWidth; ++x) {
      const std::uint8_t d = distances[row + x];
      // Averaging with the distance brightens the edges: a texel of 100 becomes 80 at distance 60
      // and 140 at distance 180.
      const auto lit = static_cast<std::uint8_t>((seen[x] + d) >> 1);
      gfx::PlaneC[row + x] = d < kFarEnd ? 0 : lit;
    }
  }
}

void MoveZoomWindow() {
  ZoomAngle = static_cast<std::uint16_t>(ZoomAngle + kZoomStep);
  // Row stays within 0..100 and column within 0..160, so the 160 x 100 window never leaves the
  // plane. The largest offset, 100 * 320 + 160 = 32160, fits 16 bits.
  const int row = 50 + gfx::ScaledCos(50, static_cast<std::uint16_t>(ZoomAngle >> 1));
  const int column = 80 + gfx::ScaledSin(80, ZoomAngle);
  ZoomWindowOffset = static_cast<std::uint16_t>(row * gfx::kWidth + column);
}

void RunLightTunnel(std::uint16_t end_position, std::uint16_t fade_position) {
  SetUpLightTunnel();
  for (;;) {
    RenderLightTunnel();
    // The flares go on before the blur, which softens them too. Nothing builds up, since the next
    // render overwrites PlaneC.
    if (TunnelVariant == kFlareTunnel) {
      DrawLensFlares();
      gfx::Blur4(gfx::PlaneC);
    }
    music::WaitFrameFlag();
    gfx::WaitRetrace();
    if (TunnelVariant > kFlareTunnel) {
      ShowZoomedWindow();
    } else {
      gfx::ShowPlane(gfx::PlaneC);
    }

    MoveZoomWindow();
    AngleScroll = static_cast<std::uint16_t>(AngleScroll + 1);
    DepthScroll = static_cast<std::uint16_t>(DepthScroll + kDepthStep);
    WrapScroll(AngleScroll);
    WrapScroll(DepthScroll);
    const bool amber = music::MusicPosition.load() > fade_position;
    gfx::FadeStep(amber ? gfx::AmberPalette() : gfx::VioletPalette());
    gfx::WaitRetrace();
    gfx::SetPalette(gfx::WorkPalette);

    // The test is >= because a slow frame can step past the exact end position. Standing at the
    // bottom, it lets one frame through even if the song is already there.
    if (music::QuitFlag.load() != 0 || music::MusicPosition.load() >= end_position) break;
  }
  gfx::ClearPlane(gfx::PlaneC);
  if (KeepLastFrame == 0) gfx::ClearVideo();
}

}  // namespace scenes
