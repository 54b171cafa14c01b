/*
 * Cuts flare sprites out of the picture in PlaneB, projects a set of points in perspective and
 * adds a sprite at each onto PlaneC. BuildFlareSprites must fill FlareSprite before DrawLensFlares
 * runs; after a reset the sprites are all zero and add nothing. The shared offsets move only after
 * the last flare of a frame, so all flares of one frame shift together.
 */
#include "scenes/lens_flares.h"

#include <algorithm>

#include "assets/tables.h"
#include "gfx/planes.h"
#include "gfx/sine.h"

namespace scenes {

std::array<std::uint8_t, kFlareSpriteRows * 320> FlareSprite{};
std::uint16_t FlareAngle = 0;
std::int16_t FlareOffsetX = 0;
std::int16_t FlareOffsetY = -30;

namespace {

constexpr int kSpriteSourceTop = 90;
constexpr int kGlowSourceTop = 44;
constexpr int kGlowSourceLeft = 247;
constexpr int kGlowCopy = 50;
constexpr int kGlowRows = 38;  // stops above the disc rows the glow copy brought along
constexpr int kGlowColumns = 41;
constexpr int kDiscRows = 70;
constexpr std::int32_t kViewer = 2000;
constexpr std::int32_t kScale = 6000;
constexpr std::uint16_t kPathStep = 15;
constexpr std::int16_t kPathRadius = 50;

const assets::FlareFields& Flares = assets::FlareTable;

// The factor is -4000 / (2000 - z), so at z = 0 a sum of 30 lands at -60, mirrored and doubled.
// The division truncates towards zero, and z must not be 2000.
std::int16_t Project(std::int16_t position, std::int16_t offset, std::int16_t z) {
  const auto v = static_cast<std::int16_t>(position + offset);
  return static_cast<std::int16_t>(v * (kViewer - kScale) / (kViewer - z));
}

void AddSaturated(std::uint8_t& target, std::uint8_t sprite) {
  // The sum is an int, so 200 + 100 is cut to 255 instead of wrapping to 44.
  target = static_cast<std::uint8_t>(std::min(target + sprite, 255));
}

}  // namespace

void ResetLensFlares() {
  FlareSprite.fill(0);
  FlareAngle = 0;
  FlareOffsetX = 0;
  FlareOffsetY = -30;
}

void BuildFlareSprites() {
  const auto rows = gfx::PlaneB.begin() + kSpriteSourceTop * gfx::kWidth;
  std::copy(rows, rows + FlareSprite.size(), FlareSprite.begin());
  // The glow must follow the block copy, which would otherwise overwrite this corner.
  for (int r = 0; r < kGlowCopy; ++r) {
    const auto from = gfx::PlaneB.begin() + (kGlowSourceTop + r) * gfx::kWidth + kGlowSourceLeft;
    std::copy(from, from + kGlowCopy, FlareSprite.begin() + r * gfx::kWidth);
  }
}

FlarePosition ProjectFlare(int i) {
  const std::int16_t z = Flares.z[i];
  return {160 + Project(Flares.x[i], FlareOffsetX, z), 100 + Project(Flares.y[i], FlareOffsetY, z)};
}

void AddFlare(int i) {
  const FlarePosition at = ProjectFlare(i);
  const int half = Flares.size[i] >> 1;
  const int left = at.column - half;
  const int top = at.row - half;
  if (i == 0) {
    // With offsets on their +-50 path the glow always lies well inside the
    // plane, so it needs no clipping.
    for (int r = 0; r < kGlowRows; ++r) {
      for (int c = 0; c < kGlowColumns; ++c) {
        AddSaturated(gfx::PlaneC[(top + r) * gfx::kWidth + left + c], FlareSprite[r * gfx::kWidth + c]);
      }
    }
    return;
  }
  const int sprite_column = Flares.sprite_column[i];
  // Cut to the plane: only the block's rows and columns that land on it.
  const int first_row = std::max(0, -top);
  // A disc wholly outside gets an empty range: with top at -80 the rows would run from 80 to 70.
  const int end_row = std::min(kDiscRows, gfx::kHeight - top);
  const int first_column = std::max(0, -left);
  const int end_column = std::min<int>(Flares.size[i], gfx::kWidth - left);
  for (int r = first_row; r < end_row; ++r) {
    for (int c = first_column; c < end_column; ++c) {
      AddSaturated(gfx::PlaneC[(top + r) * gfx::kWidth + left + c], FlareSprite[r * gfx::kWidth + sprite_column + c]);
    }
  }
}

void DrawLensFlares() {
  for (int i = 0; i < assets::kFlareCount; ++i) AddFlare(i);
  // In half degrees, x swings once in 720 / 15 = 48 frames and y, at half the angle, in 96. The
  // starting offsets serve only the first frame after a reset.
  FlareAngle = static_cast<std::uint16_t>(FlareAngle + kPathStep);
  FlareOffsetX = gfx::ScaledSin(kPathRadius, FlareAngle);
  FlareOffsetY = gfx::ScaledCos(kPathRadius, static_cast<std::uint16_t>(FlareAngle >> 1));
}

}  // namespace scenes
