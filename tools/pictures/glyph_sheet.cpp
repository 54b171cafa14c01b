#include "glyph_sheet.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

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

// Letters keep the font's shapes, stretched to fill their rectangle but for
// a clear margin on each side that follows the side's shape: two columns
// beside a straight side, one beside a round or open one, which holds white
// of its own (optical spacing). Neighbours stand two to four columns apart
// and look evenly spaced.
constexpr int kStraightSpare = 2;
constexpr int kOpenSpare = 1;
constexpr int kSideDepth = 4;      // per row, clear columns beyond this count no more
constexpr double kOpenSide = 0.8;  // mean clear columns of a side that is not straight
// The rectangles stretch some letters far more than others (an "s" half as
// much again as an "n"), which would make their strokes as uneven. So every
// letter's strokes are widened or narrowed across until its stems are
// kStem columns wide whatever its stretch, and the strokes of round letters
// (no straight side) a fifth wider, as type draws them to look as heavy. A
// letter that is a lone stem ("i", "l", "!") keeps the width its rectangle
// leaves, which keeps its neighbours as far from it as from others. Stems
// of five columns on letters 22 rows tall stay light and open once the show
// softens the sheet, which adds a grey fringe to every edge and narrows every
// counter by a pixel each side.
constexpr double kStem = 5;
constexpr double kRoundStroke = 1.2;
// The face brings squared bowls, whose long straight edges the softening
// keeps even where round ones would turn into steps; on top, every corner
// that faces up and left or down and right is cut off at 45 degrees, this
// many pixels along each edge.
constexpr int kCornerCut = 2;
constexpr int kDotRows = 12;  // parts of a glyph shorter than this are dots, left round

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
constexpr Lettering kLogoLettering{-45, 0, 6, 12, 3, 0};

void Stamp(const Canvas& canvas, int left, int top, assets::PlaneBytes& plane) {
  for (int y = 0; y < canvas.height; ++y) {
    for (int x = 0; x < canvas.width; ++x) {
      if (canvas.at(x, y) >= kInkThreshold) {
        plane[static_cast<std::size_t>((top + y) * kWidth + left + x)] = 255;
      }
    }
  }
}

// A glyph drawn with its ink filling the columns [1 + left, 1 + left + ink)
// of a canvas one pixel larger than its rectangle on every side, ink
// thresholded to 0 and 255.
Canvas DrawGlyphInk(const Typeface& face, const Run& run, const VerticalZones& zones, int width, int height,
                    int drop, int left, int ink) {
  Canvas canvas(width + 2, height + 2);
  face.Render(run, {left + 1.0, ink / (run.ink_right - run.ink_left), 1.0 + kBaselineBelowPen - drop, &zones},
              canvas);
  for (std::uint8_t& v : canvas.pixels) v = v >= kInkThreshold ? 255 : 0;
  return canvas;
}

// The mean clear columns between a side of the glyph's ink box and the ink,
// over the rows from its top ink to its bottom ink, each row at most kSideDepth.
double SideWhite(const Canvas& c, bool left_side) {
  int top = c.height, bottom = -1, box_left = c.width, box_right = -1;
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      if (c.at(x, y) != 0) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        box_left = std::min(box_left, x);
        box_right = std::max(box_right, x);
      }
    }
  }
  double sum = 0;
  for (int y = top; y <= bottom; ++y) {
    int clear = 0;
    while (clear < kSideDepth && c.at(left_side ? box_left + clear : box_right - clear, y) == 0) ++clear;
    sum += clear;
  }
  return sum / (bottom - top + 1);
}

// Closes every slit one pixel wide between strokes (a clear pixel with ink
// on both sides, across or down): the show's softening would turn it into a
// grey smudge that reads as neither ink nor a gap, splitting the bowl of an
// "a" from its stem.
void CloseSlits(Canvas& c) {
  const Canvas ink = c;
  const auto inked = [&](int x, int y) { return x >= 0 && y >= 0 && x < c.width && y < c.height && ink.at(x, y) != 0; };
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      if ((inked(x - 1, y) && inked(x + 1, y)) || (inked(x, y - 1) && inked(x, y + 1))) c.at(x, y) = 255;
    }
  }
}

// Cuts the corners that face up and left, and down and right: an ink pixel
// goes when fewer than kCornerCut ink pixels lie between it and the clear
// ones to its left and above it, counted together (and likewise right and
// below), which leaves a 45-degree facet on a square corner. Dots (parts
// of the glyph less than kDotRows tall) stay round.
void CutCorners(Canvas& c) {
  const Canvas ink = c;
  const auto inked = [&](int x, int y) { return x >= 0 && y >= 0 && x < c.width && y < c.height && ink.at(x, y) != 0; };
  // Each pixel's part: the rows its 4-connected ink spans.
  std::vector<int> part(ink.pixels.size(), -1);
  std::vector<int> part_rows;
  for (int start = 0; start < static_cast<int>(part.size()); ++start) {
    if (ink.pixels[static_cast<std::size_t>(start)] == 0 || part[static_cast<std::size_t>(start)] >= 0) continue;
    const int id = static_cast<int>(part_rows.size());
    int top = c.height, bottom = -1;
    std::vector<int> stack{start};
    part[static_cast<std::size_t>(start)] = id;
    while (!stack.empty()) {
      const int p = stack.back();
      stack.pop_back();
      const int x = p % c.width, y = p / c.width;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const int q = (y + dy) * c.width + x + dx;
        if (inked(x + dx, y + dy) && part[static_cast<std::size_t>(q)] < 0) {
          part[static_cast<std::size_t>(q)] = id;
          stack.push_back(q);
        }
      }
    }
    part_rows.push_back(bottom - top + 1);
  }
  const auto run = [&](int x, int y, int dx, int dy) {
    int n = 0;
    for (; n < kCornerCut && inked(x, y); ++n) {
      x += dx;
      y += dy;
    }
    return n;
  };
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      if (!inked(x, y) || part_rows[static_cast<std::size_t>(part[static_cast<std::size_t>(y * c.width + x)])] < kDotRows) continue;
      const bool up_left = run(x, y, -1, 0) + run(x, y, 0, -1) - 1 < kCornerCut;
      const bool down_right = run(x, y, 1, 0) + run(x, y, 0, 1) - 1 < kCornerCut;
      if (up_left || down_right) c.at(x, y) = 0;
    }
  }
}

// A glyph's strokes and its margins in its rectangle.
struct Fit {
  Run run;
  int left, right;
};

// Fits a glyph of `width` columns whose sides want the margins `left` and
// `right`: a stretch and a widening of its strokes across, solved so that its
// ink fills the columns between the margins and its stems come out `stem`
// wide. A lone stem keeps the plain stretch.
Fit FitGlyph(const Typeface& face, std::string_view text, int width, int left, int right, double stem) {
  const Run plain = face.Layout(text);
  const Run l = face.Layout("l");
  const double font_stem = l.ink_right - l.ink_left;
  const double ink = plain.ink_right - plain.ink_left;
  if (ink - font_stem < 0.6 * font_stem) return {plain, left, right};
  const double columns = width - left - right;
  const double scale = (columns - stem) / (ink - font_stem);  // pixels per font unit
  Fit fit{face.Layout(text, stem / scale - font_stem), left, right};
  // The widened letter fills a whole number of columns; what that leaves of
  // the rectangle is shared by the margins, the straighter side keeping the
  // larger share.
  const int filled =
      std::min(width - 2, static_cast<int>(std::lround((fit.run.ink_right - fit.run.ink_left) * scale)));
  const int spare = width - filled;
  if (spare != left + right) {
    fit.left = std::max(1, left < right ? spare / 2 : spare - spare / 2);
    fit.right = std::max(1, spare - fit.left);
  }
  return fit;
}

void DrawGlyph(const Typeface& face, const FontLines& lines, int table_index, assets::PlaneBytes& plane) {
  const assets::GlyphEntry& entry = assets::GlyphTables[static_cast<std::size_t>(table_index)];
  const assets::GlyphBand& band = assets::GlyphBandTable[static_cast<std::size_t>(entry.band)];
  const int width = entry.right - entry.left;
  const int height = band.end - band.top;
  const std::string_view text = GlyphText(table_index);
  const VerticalZones zones = SheetZones(lines);
  const Canvas trial = DrawGlyphInk(face, face.Layout(text), zones, width, height, band.drop,
                                    kStraightSpare, width - 2 * kStraightSpare);
  const int left = SideWhite(trial, true) >= kOpenSide ? kOpenSpare : kStraightSpare;
  const int right = SideWhite(trial, false) >= kOpenSide ? kOpenSpare : kStraightSpare;
  const bool round = left == kOpenSpare && right == kOpenSpare;
  const Fit fit = FitGlyph(face, text, width, left, right, round ? kStem * kRoundStroke : kStem);
  Canvas canvas =
      DrawGlyphInk(face, fit.run, zones, width, height, band.drop, fit.left, width - fit.left - fit.right);
  CloseSlits(canvas);
  CutCorners(canvas);
  for (int y = 0; y < canvas.height; ++y) {
    for (int x = 0; x < canvas.width; ++x) {
      const bool border = x < 2 || x >= canvas.width - 2 || y == 0 || y == canvas.height - 1;
      if (border && canvas.at(x, y) != 0) {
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
  for (int i = 0; i < static_cast<int>(assets::GlyphTables.size()); ++i) {
    // Capitals without a glyph of their own share an earlier rectangle.
    const assets::GlyphEntry& entry = assets::GlyphTables[static_cast<std::size_t>(i)];
    const bool shared = std::any_of(assets::GlyphTables.begin(), assets::GlyphTables.begin() + i,
                                    [&](const assets::GlyphEntry& e) {
                                      return e.left == entry.left && e.right == entry.right &&
                                             e.band == entry.band;
                                    });
    if (!shared) {
      DrawGlyph(text_face, lines, i, plane);
    }
  }
  DrawLogo(title_face, title_word, plane);
  return plane;
}

}  // namespace pictures
