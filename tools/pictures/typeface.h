// Glyph outlines from a font file, laid out as runs of text and rendered as
// coverage at any scale. The generators shape their letters here: fitting a
// run into a box is their business, not FreeType's, so everything is done on
// unhinted outlines in font units.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pictures {

// Coverage from which a canvas pixel counts as ink.
inline constexpr int kInkThreshold = 128;

// A grey canvas of coverage values 0..255, row 0 at the top.
struct Canvas {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  Canvas(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w * h), 0) {}
  std::uint8_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; }
  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Piecewise-linear map from font units (y up) to pixels above the baseline.
// Flat stretches swallow overshoots, so round letters keep the line.
struct VerticalZones {
  struct Stop {
    double units;
    double pixels;
  };
  std::vector<Stop> stops;  // increasing units

  double operator()(double units) const;
};

// A run of glyphs in font units, pen advanced by each glyph's own advance.
struct Run {
  struct Point {
    double x, y;
    char tag;
  };
  std::vector<Point> points;
  std::vector<short> contour_ends;
  double ink_left = 0, ink_right = 0;  // exact ink extent
  double ink_bottom = 0, ink_top = 0;
  double advance = 0;                  // pen position after the last glyph
};

// The font's lines in font units, measured on its letters: the tops of x, H
// and d, the lowest descender, and how far round letters (and the foot of t)
// overshoot.
struct FontLines {
  double x_height;
  double cap_height;
  double ascender;
  double descender;  // negative
  double overshoot;
};

// Where a run lands on a canvas: x maps linearly, y through the zones.
struct Placement {
  double ink_left_px;  // canvas column where the run's ink begins
  double x_scale;      // pixels per font unit
  double baseline_px;  // canvas row boundary under the baseline (rows above are positive)
  const VerticalZones* zones;
};

class Typeface {
 public:
  // Throws std::runtime_error with a readable message when the file is unusable.
  explicit Typeface(const std::string& path);
  ~Typeface();
  Typeface(const Typeface&) = delete;
  Typeface& operator=(const Typeface&) = delete;

  // Lays out text; embolden widens every stroke across by that many font
  // units, thicken thickens it up and down (negative values take off).
  Run Layout(std::string_view text, double embolden = 0, double thicken = 0) const;

  FontLines Lines() const;

  // Adds the run's coverage to the canvas (saturating at 255).
  void Render(const Run& run, const Placement& placement, Canvas& canvas) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pictures
