#include "scenes/emboss_light.h"

#include <algorithm>
#include <cstdlib>

#include "assets/texts.h"
#include "gfx/filters.h"
#include "gfx/sine.h"
#include "gfx/text.h"
#include "music/clock.h"

namespace scenes {

std::int16_t LightX = 0;
std::int16_t LightY = 0;
std::uint16_t LightPhase = 80;
std::uint16_t LightRise = 300;

namespace {

constexpr int kReach = 110;  // half the spot's width
constexpr int kOverlayCap = 250;
constexpr int kTile = 90;
constexpr int kTextStart = 80 * gfx::kWidth + 80;
constexpr int kLogoTop = 74 * gfx::kWidth;     // where the lettering goes in the height map
constexpr int kLogoEnd = 126 * gfx::kWidth;
constexpr int kLogoSource = 74 * gfx::kWidth;  // PlaneA rows 148.. land on rows 74..
constexpr int kFadeTop = 80 * gfx::kWidth;
constexpr int kFadeEnd = 130 * gfx::kWidth;
constexpr std::uint8_t kFadeStep = 10;
// The start value of LightRise has to be a multiple of this step: 300 / 4 reaches 0 after 75
// frames, while a remainder would wrap below 0 and miss the test that ends the rise.
constexpr std::uint16_t kRiseStep = 4;
constexpr std::uint16_t kPhaseStep = 24;
constexpr std::uint16_t kEndPosition = 0x0630;

// Copies a block of PlaneB rows and columns to another place in PlaneB.
void CopyBlock(int from_row, int from_column, int rows, int columns, int to_row, int to_column) {
  for (int r = 0; r < rows; ++r) {
    const auto from = gfx::PlaneB.begin() + (from_row + r) * gfx::kWidth + from_column;
    std::copy(from, from + columns, gfx::PlaneB.begin() + (to_row + r) * gfx::kWidth + to_column);
  }
}

// A tent: full at distance 0, nothing from kReach on. In 16 bits, like the
// rest of a row's arithmetic, so that the compiler vectorises it.
std::int16_t Falloff(std::int16_t offset) {
  return static_cast<std::int16_t>(std::max(kReach - std::abs(offset), 0));
}

// A slope is at most 255 either way, so an offset of the light beyond 365
// lights nothing; held to kFar, the sums fit 16 bits whatever the light.
constexpr int kFar = 400;
std::int16_t LightOffset(int offset) { return static_cast<std::int16_t>(std::clamp(offset, -kFar, kFar)); }

constexpr int kColumns = gfx::kWidth - 2;  // all but the first and the last
constexpr std::array<std::uint8_t, kColumns> kNoOverlay{};

// One row of EmbossLight, from its height rows above, at and below and the
// light's offsets from each column and from the row.
void EmbossRow(const std::uint8_t* above, const std::uint8_t* row, const std::uint8_t* below,
               const std::uint8_t* overlay, const std::int16_t* column_light, std::int16_t row_light,
               std::uint8_t* output, int count) {
  for (int x = 0; x < count; ++x) {
    const auto a = static_cast<std::int16_t>(row[x + 1] - row[x - 1] + column_light[x]);
    const auto b = static_cast<std::int16_t>(below[x] - above[x] + row_light);
    const auto lit = static_cast<std::int16_t>(Falloff(a) * Falloff(b)) >> 6;
    // The light alone stays below the cap, so no overlay is an overlay of 0.
    output[x] = static_cast<std::uint8_t>(std::min(lit + overlay[x], kOverlayCap));
  }
}

void RaiseLettering() {
  for (int p = kLogoTop; p < kLogoEnd; ++p) {
    // Source values must stay below 128, as the cast keeps eight bits: 100 becomes 200, but 128
    // becomes 0.
    const auto s = static_cast<std::uint8_t>(gfx::PlaneA[p + kLogoSource] << 1);
    if (s > gfx::PlaneE[p]) gfx::PlaneE[p] = s;
  }
}

void FadeText() {
  for (int p = kFadeTop; p < kFadeEnd; ++p) {
    std::uint8_t& v = gfx::PlaneD[p];
    v = v < kFadeStep ? 0 : static_cast<std::uint8_t>(v - kFadeStep);
  }
}

}  // namespace

void ResetEmbossLight() {
  LightX = 0;
  LightY = 0;
  LightPhase = 80;
  LightRise = 300;
}

void EmbossLight(const gfx::Plane& height, gfx::Plane& output, std::int16_t light_x, std::int16_t light_y,
                 const gfx::Plane* overlay) {
  std::array<std::int16_t, kColumns> column_light;
  for (int x = 1; x <= kColumns; ++x) column_light[x - 1] = LightOffset(light_x - x);
  for (int y = 1; y < gfx::kHeight - 1; ++y) {
    const int i = y * gfx::kWidth + 1;
    const std::uint8_t* added = overlay != nullptr ? &(*overlay)[i] : kNoOverlay.data();
    EmbossRow(&height[i - gfx::kWidth], &height[i], &height[i + gfx::kWidth], added, column_light.data(),
              LightOffset(light_y + 1 - y), &output[i], kColumns);
  }
}

void TileTextureSquare() {
  CopyBlock(kTile, 0, kTile, kTile, kTile, kTile);
  // Takes the pair of tiles the first copy made, so the two copies can't change places.
  CopyBlock(kTile, 0, kTile, 2 * kTile, 0, 0);
}

void TileTexture() {
  TileTextureSquare();
  CopyBlock(0, 0, 2 * kTile, gfx::kWidth - 2 * kTile, 0, 2 * kTile);
  CopyBlock(0, 0, gfx::kHeight - 2 * kTile, gfx::kWidth, 2 * kTile, 0);
}

void SetUpEmbossLight() {
  gfx::ClearPlane(gfx::PlaneD);
  gfx::DrawText(assets::kPresents, gfx::PlaneD, kTextStart);
  gfx::ClearVideo();
  TileTexture();
  gfx::DoubleValues(gfx::PlaneB, gfx::PlaneE);
  gfx::SetPalette(gfx::EmbossPalette());
  RaiseLettering();
  gfx::Blur4WithCentre(gfx::PlaneE);
  gfx::Blur4WithCentre(gfx::PlaneE);
}

void RunEmbossLight() {
  SetUpEmbossLight();
  for (;;) {
    music::WaitFrameFlag();
    LightX = static_cast<std::int16_t>(160 + gfx::ScaledSin(-150, static_cast<std::uint16_t>(LightPhase >> 1)));
    LightY = static_cast<std::int16_t>(100 + gfx::ScaledCos(80, static_cast<std::uint16_t>(LightPhase >> 2)) + LightRise);
    if (LightRise != 0) LightRise = static_cast<std::uint16_t>(LightRise - kRiseStep);
    EmbossLight(gfx::PlaneE, gfx::PlaneC, LightX, LightY, &gfx::PlaneD);
    gfx::WaitRetrace();
    gfx::ShowPlane(gfx::PlaneC);
    if (LightRise == 0) FadeText();
    LightPhase = static_cast<std::uint16_t>(LightPhase + kPhaseStep);
    if (music::QuitFlag.load() != 0 || music::MusicPosition.load() >= kEndPosition) return;
  }
}

}  // namespace scenes
