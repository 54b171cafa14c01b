#include "glyph_sheet.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "assets/tables.h"

namespace pictures {
namespace {

constexpr int kWidth = 320;

// Every line sets on one baseline: the ink of a capital or an ascender runs
// from 2 rows and 1 row below the pen to row 30, x-height letters start at
// row 9, descenders end at row 38. Overshoots of round letters are folded
// onto the line so that "o" sits exactly where "n" does.
constexpr int kBaselineBelowPen = 31;  // row boundary under pen row 30
constexpr int kCapRows = 29;
VerticalZones SheetZones(const FontLines& f) {
  return {{{f.descender, -8},
           {-f.overshoot, 0},
           {0, 0},
           {f.x_height, 22},
           {f.x_height + f.overshoot, 22},
           {f.cap_height, kCapRows},
           {f.ascender, kCapRows + 1}}};
}

// Letters keep the font's shapes, set narrower than it draws them, and fill
// their rectangle but for two clear columns on the left and two or three on
// the right, whichever keeps the letter nearer its own width: neighbours
// then stand four or five columns apart, whatever their side bearings.
constexpr double kWidthFactor = 0.84;
constexpr int kLeftSpare = 2;

// The title logo: one word in rows 151..192, columns 5..313.
constexpr int kLogoTop = 151;
constexpr int kLogoBottom = 192;
constexpr int kLogoLeft = 5;
constexpr int kLogoRight = 313;
VerticalZones LogoZones(const FontLines& f) {
  const double cap = kLogoBottom - kLogoTop + 1;
  const double x = std::round(cap * f.x_height / f.cap_height);
  return {{{-f.overshoot, 0},
           {0, 0},
           {f.x_height, x},
           {f.x_height + f.overshoot, x},
           {f.cap_height, cap},
           {f.ascender, cap}}};
}
constexpr double kLogoEmbolden = 110;
// An inline: a groove two pixels wide cut 3 pixels inside every edge of the
// heavy letters, which the emboss light catches across the whole word.
constexpr double kInlineFrom = 3;
constexpr double kInlineTo = 5;

void Stamp(const Canvas& canvas, int left, int top, assets::PlaneBytes& plane) {
  for (int y = 0; y < canvas.height; ++y) {
    for (int x = 0; x < canvas.width; ++x) {
      if (canvas.at(x, y) >= kInkThreshold) {
        plane[static_cast<std::size_t>((top + y) * kWidth + left + x)] = 255;
      }
    }
  }
}

// Ink of a glyph rectangle in its columns [left, left + ink).
struct Fit {
  int ink_left;
  int ink_width;
};

Fit FitRun(const Run& run, int width, double sheet_scale) {
  const double natural = (run.ink_right - run.ink_left) * sheet_scale * kWidthFactor;
  const int wide = width - kLeftSpare - 2, narrow = width - kLeftSpare - 3;
  const int ink = std::abs(wide - natural) <= std::abs(narrow - natural) ? wide : narrow;
  return {kLeftSpare, std::max(1, ink)};
}

void DrawGlyph(const Typeface& typeface, const VerticalZones& zones, double sheet_scale,
               int table_index, assets::PlaneBytes& plane) {
  const assets::GlyphEntry& entry = assets::GlyphTables[static_cast<std::size_t>(table_index)];
  const assets::GlyphBand& band = assets::GlyphBandTable[static_cast<std::size_t>(entry.band)];
  const int width = entry.right - entry.left;
  const int height = band.end - band.top;
  const Run run = typeface.Layout(GlyphText(table_index));
  const Fit fit = FitRun(run, width, sheet_scale);

  // One spare pixel around the rectangle catches ink that would not fit.
  Canvas canvas(width + 2, height + 2);
  const Placement placement{fit.ink_left + 1.0,
                            fit.ink_width / (run.ink_right - run.ink_left),
                            1.0 + kBaselineBelowPen - band.drop, &zones};
  typeface.Render(run, placement, canvas);
  for (int y = 0; y < canvas.height; ++y) {
    for (int x = 0; x < canvas.width; ++x) {
      const bool border = x < 2 || x >= canvas.width - 2 || y == 0 || y == canvas.height - 1;
      if (border && canvas.at(x, y) >= kInkThreshold) {
        throw std::runtime_error("glyph \"" + std::string(GlyphText(table_index)) +
                                 "\" does not fit its rectangle");
      }
    }
  }
  Stamp(canvas, entry.left - 1, band.top - 1, plane);
}

void DrawLogo(const Typeface& typeface, std::string_view word, assets::PlaneBytes& plane) {
  const Run run = typeface.Layout(word, kLogoEmbolden);
  const VerticalZones zones = LogoZones(typeface.Lines());
  const int width = kLogoRight - kLogoLeft + 1;
  const int height = kLogoBottom - kLogoTop + 1;
  Canvas canvas(width, height);
  const Placement placement{0, width / (run.ink_right - run.ink_left),
                            static_cast<double>(height), &zones};
  typeface.Render(run, placement, canvas);
  // Distance of each inked pixel to the nearest clear one, outside the canvas
  // counting as clear.
  const auto clear = [&](int x, int y) {
    return x < 0 || y < 0 || x >= width || y >= height || canvas.at(x, y) < kInkThreshold;
  };
  const int reach = static_cast<int>(kInlineTo) + 1;
  Canvas carved = canvas;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (clear(x, y)) continue;
      double nearest = reach + 1;
      for (int v = y - reach; v <= y + reach; ++v) {
        for (int u = x - reach; u <= x + reach; ++u) {
          if (clear(u, v)) nearest = std::min(nearest, std::hypot(u - x, v - y));
        }
      }
      if (nearest >= kInlineFrom && nearest < kInlineTo) carved.at(x, y) = 0;
    }
  }
  Stamp(carved, kLogoLeft, kLogoTop, plane);
}

}  // namespace

std::string_view GlyphText(int table_index) {
  constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  switch (table_index) {
    case 26 + 'W' - 'A': return "97";
    case 26 + 'X' - 'A': return "&";
    case 26 + 'Y' - 'A': return ".";
    case 26 + 'Z' - 'A': return "!";
    default: return kLetters.substr(static_cast<std::size_t>(table_index), 1);
  }
}

assets::PlaneBytes BuildGlyphPlane(const Typeface& typeface, std::string_view title_word) {
  assets::PlaneBytes plane{};
  const FontLines lines = typeface.Lines();
  const VerticalZones zones = SheetZones(lines);
  const double sheet_scale = kCapRows / lines.cap_height;  // pixels per font unit
  for (int i = 0; i < static_cast<int>(assets::GlyphTables.size()); ++i) {
    // Capitals without a glyph of their own share an earlier rectangle.
    const assets::GlyphEntry& entry = assets::GlyphTables[static_cast<std::size_t>(i)];
    const bool shared = std::any_of(assets::GlyphTables.begin(), assets::GlyphTables.begin() + i,
                                    [&](const assets::GlyphEntry& e) {
                                      return e.left == entry.left && e.right == entry.right &&
                                             e.band == entry.band;
                                    });
    if (!shared) {
      DrawGlyph(typeface, zones, sheet_scale, i, plane);
    }
  }
  DrawLogo(typeface, title_word, plane);
  return plane;
}

}  // namespace pictures
