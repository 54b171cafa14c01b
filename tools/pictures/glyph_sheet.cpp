#include "glyph_sheet.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "assets/tables.h"
#include "lettering.h"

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
// The lower case stands taller than the face draws it, which opens its
// counters: a logo's liberty.
constexpr double kLogoXHeight = 0.76;  // of the capitals' height
VerticalZones LogoZones(const FontLines& f) {
  const double cap = kLogoBottom - kLogoTop + 1;
  const double x = std::round(cap * kLogoXHeight);
  return {{{-f.overshoot, 0},
           {0, 0},
           {f.x_height, x},
           {f.x_height + f.overshoot, x},
           {f.cap_height, cap},
           {f.ascender, cap}}};
}
// Solid letters of the title face, a little lighter than it draws them,
// set tight with even white between them.
constexpr Lettering kLogoLettering{-45, 6, 12, 3, 0};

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

void DrawLogo(const Typeface& face, std::string_view word, assets::PlaneBytes& plane) {
  const int height = kLogoBottom - kLogoTop + 1;
  const Canvas logo = SetWord(face, word, LogoZones(face.Lines()), kLogoRight - kLogoLeft + 1, height,
                              height, kLogoLettering);
  Stamp(logo, kLogoLeft, kLogoTop, plane);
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

assets::PlaneBytes BuildGlyphPlane(const Typeface& text_face, const Typeface& title_face,
                                   std::string_view title_word) {
  assets::PlaneBytes plane{};
  const FontLines lines = text_face.Lines();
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
      DrawGlyph(text_face, zones, sheet_scale, i, plane);
    }
  }
  DrawLogo(title_face, title_word, plane);
  return plane;
}

}  // namespace pictures
