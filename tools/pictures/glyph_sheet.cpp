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
// Solid letters of the title face, fattened a little more, set tight by eye:
// the white between neighbours is even, whatever their shapes (see LogoGapWhite).
constexpr double kLogoEmbolden = -45;
constexpr int kLogoGapDepth = 12;
constexpr double kLogoGap = 6;
constexpr int kLogoGapLeast = 3;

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

// A letter of the logo as drawn, and its ink's first and last column in each
// row (first > last where the row is empty).
struct LogoLetter {
  Canvas canvas;
  std::vector<int> first, last;
};

LogoLetter DrawLogoLetter(const Typeface& face, char letter, const VerticalZones& zones, double x_scale) {
  const Run run = face.Layout(std::string_view(&letter, 1), kLogoEmbolden);
  const int height = kLogoBottom - kLogoTop + 1;
  const int width = static_cast<int>(std::ceil((run.ink_right - run.ink_left) * x_scale)) + 2;
  LogoLetter drawn{Canvas(width, height), std::vector<int>(height, width), std::vector<int>(height, -1)};
  face.Render(run, {1, x_scale, static_cast<double>(height), &zones}, drawn.canvas);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (drawn.canvas.at(x, y) >= kInkThreshold) {
        drawn.first[y] = std::min(drawn.first[y], x);
        drawn.last[y] = std::max(drawn.last[y], x);
      }
    }
  }
  return drawn;
}

// The white between two letters, the right one's canvas `offset` columns to
// the right of the left one's: per row, the clear columns between their ink,
// rows where either is empty counting as deep as kLogoGapDepth, every row
// capped there so that open shapes do not pull their neighbours in.
double LogoGapWhite(const LogoLetter& left, const LogoLetter& right, int offset) {
  double sum = 0;
  for (std::size_t y = 0; y < left.first.size(); ++y) {
    const bool both = left.last[y] >= 0 && right.last[y] >= 0;
    const int clear = both ? offset + right.first[y] - left.last[y] - 1 : kLogoGapDepth;
    sum += std::min(clear, kLogoGapDepth);
  }
  return sum / static_cast<double>(left.first.size());
}

// Each letter follows the one before at the offset whose white comes nearest
// to kLogoGap, never closer than kLogoGapLeast in any row.
std::vector<int> FitLogo(const std::vector<LogoLetter>& letters) {
  std::vector<int> offsets{0};
  for (std::size_t i = 1; i < letters.size(); ++i) {
    const LogoLetter& left = letters[i - 1];
    const LogoLetter& right = letters[i];
    int least = -right.canvas.width;
    for (std::size_t y = 0; y < left.first.size(); ++y) {
      if (left.last[y] >= 0 && right.last[y] >= 0) {
        least = std::max(least, left.last[y] + 1 + kLogoGapLeast - right.first[y]);
      }
    }
    int best = least;
    for (int offset = least; offset < least + left.canvas.width; ++offset) {
      if (std::abs(LogoGapWhite(left, right, offset) - kLogoGap) <
          std::abs(LogoGapWhite(left, right, best) - kLogoGap)) {
        best = offset;
      }
    }
    offsets.push_back(offsets.back() + best);
  }
  return offsets;
}

// Columns from the first letter's ink to the last one's.
int LogoWidth(const std::vector<LogoLetter>& letters, const std::vector<int>& offsets) {
  const int left = *std::min_element(letters.front().first.begin(), letters.front().first.end());
  const int right = *std::max_element(letters.back().last.begin(), letters.back().last.end());
  return offsets.back() + right - left + 1;
}

void DrawLogo(const Typeface& face, std::string_view word, assets::PlaneBytes& plane) {
  const VerticalZones zones = LogoZones(face.Lines());
  const int box_width = kLogoRight - kLogoLeft + 1;
  const auto lay = [&](double x_scale) {
    std::vector<LogoLetter> letters;
    for (const char c : word) letters.push_back(DrawLogoLetter(face, c, zones, x_scale));
    return letters;
  };
  // The widest letters that still fit the box, found by halving; the gaps
  // then take up the few columns left over, the tightest gaps first.
  double narrow = 0.001, wide = 1;
  for (int step = 0; step < 30; ++step) {
    const double mid = (narrow + wide) / 2;
    const std::vector<LogoLetter> letters = lay(mid);
    (LogoWidth(letters, FitLogo(letters)) <= box_width ? narrow : wide) = mid;
  }
  const std::vector<LogoLetter> letters = lay(narrow);
  std::vector<int> offsets = FitLogo(letters);
  std::vector<std::pair<double, std::size_t>> gaps;
  for (std::size_t i = 1; i < letters.size(); ++i) {
    gaps.emplace_back(LogoGapWhite(letters[i - 1], letters[i], offsets[i] - offsets[i - 1]), i);
  }
  std::sort(gaps.begin(), gaps.end());
  for (int spare = box_width - LogoWidth(letters, offsets), k = 0; spare > 0; --spare, ++k) {
    for (std::size_t i = gaps[static_cast<std::size_t>(k) % gaps.size()].second; i < offsets.size(); ++i) ++offsets[i];
  }
  const int ink_left = *std::min_element(letters.front().first.begin(), letters.front().first.end());
  Canvas logo(box_width, kLogoBottom - kLogoTop + 1);
  for (std::size_t i = 0; i < letters.size(); ++i) {
    const Canvas& c = letters[i].canvas;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const int u = offsets[i] + x - ink_left;
        if (c.at(x, y) >= kInkThreshold && u >= 0 && u < box_width) logo.at(u, y) = 255;
      }
    }
  }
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
