#include "texture_name.h"

#include <algorithm>
#include <cmath>

#include "generators/texture_picture.h"
#include "lettering.h"

namespace pictures {
namespace {

constexpr int kWidth = 320;

// The name: rows 9..50, columns 8..177, turned upside down. The ring lays
// rows outwards and columns round the turn, so turned this way the name
// reads clockwise with the letters standing on the inner edge, upright at
// the top. The ring stretches the columns two to three times and blurs the
// rows: the letters are set narrow in a lighter weight than the logo's and
// spaced wide, their strokes thinned a little more along than across, with
// a lower case taller than the face draws it, so the eyes of "e" and "s"
// stay open in the ring. Most of the lightness comes from the wide spacing,
// which narrows the letters, rather than from thinning: thinned hard, the
// diagonals fall to two pixels that never reach full ink, and the ring's
// stretch shows their edges as steps.
// The letters keep 5 rows clear above and below for a faint glow: their tops
// then stay 5 pixels inside the ring's window, and the ring's blur has room
// to soften them before the window's edge. Across, they fill the name's
// columns, and the space between the words is as wide as the columns the
// ring reads beyond the name, so the ring is two words with two like gaps.
constexpr int kNameGlow = 5;
constexpr double kGlowReach = 7;  // the glow fades to nothing this far from the outline
constexpr double kGlowPeak = 45;
constexpr double kNameXHeight = 0.72;  // of the capitals' height
constexpr Lettering kNameLettering{-15, -35, 6, 8, 2, 9};

}  // namespace

void DrawTextureName(const Typeface& face, std::string_view name, assets::PlaneBytes& plane) {
  const FontLines lines = face.Lines();
  const int letters_height = kNameHeight - 2 * kNameGlow;
  const double x_height = std::round(letters_height * kNameXHeight);
  const VerticalZones zones{{{-lines.overshoot, 0},
                             {0, 0},
                             {lines.x_height, x_height},
                             {lines.x_height + lines.overshoot, x_height},
                             {lines.cap_height, static_cast<double>(letters_height)},
                             {lines.ascender, static_cast<double>(letters_height)}}};
  const Canvas canvas = SetWord(face, name, zones, kNameWidth, kNameHeight, kNameHeight - kNameGlow, kNameLettering);
  // The glow fades with the distance from the letters' outline rather than
  // from whole inked pixels: a partly covered pixel lies that much nearer the
  // edge, so the halo follows the curves smoothly instead of the ink's steps.
  Canvas glow(kNameWidth, kNameHeight);
  const int reach = static_cast<int>(std::ceil(kGlowReach));
  for (int y = 0; y < kNameHeight; ++y) {
    for (int x = 0; x < kNameWidth; ++x) {
      const double cover = canvas.at(x, y) / 255.0;
      if (cover == 0) continue;
      for (int v = std::max(0, y - reach); v <= std::min(kNameHeight - 1, y + reach); ++v) {
        for (int u = std::max(0, x - reach); u <= std::min(kNameWidth - 1, x + reach); ++u) {
          const double edge = std::hypot(u - x, v - y) + 0.5 - cover;
          const double fade = std::clamp(1 - edge / kGlowReach, 0.0, 1.0);
          const auto value = static_cast<std::uint8_t>(std::lround(kGlowPeak * fade * fade));
          glow.at(u, v) = std::max(glow.at(u, v), value);
        }
      }
    }
  }
  for (int y = 0; y < kNameHeight; ++y) {
    for (int x = 0; x < kNameWidth; ++x) {
      plane[static_cast<std::size_t>((kNameTop + kNameHeight - 1 - y) * kWidth + kNameLeft + kNameWidth - 1 - x)] =
          std::max(canvas.at(x, y), glow.at(x, y));
    }
  }
}

}  // namespace pictures
