/*
 * Loads a font through FreeType and carries text from outline to coverage in two steps. Layout
 * gathers the unscaled outlines of a text into one Run in font units, with its exact ink box;
 * Render then maps the points of that Run to pixels and rasterises them in one go. Lines measures
 * single letters through Layout, and callers build their VerticalZones from such measures.
 */
#include "typeface.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BBOX_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace pictures {

// Needs at least one stop; values outside the stops take the pixels of the nearest end. With stops
// (0, 0) and (500, 20), 250 units give 10 pixels. Two stops at the same units cause no division by
// zero, since a value equal to the first has already returned.
double VerticalZones::operator()(double units) const {
  if (units <= stops.front().units) {
    return stops.front().pixels;
  }
  for (std::size_t i = 1; i < stops.size(); ++i) {
    const Stop& a = stops[i - 1];
    const Stop& b = stops[i];
    if (units <= b.units) {
      return a.pixels + (b.pixels - a.pixels) * (units - a.units) / (b.units - a.units);
    }
  }
  return stops.back().pixels;
}

struct Typeface::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
};

Typeface::Typeface(const std::string& path) : impl_(std::make_unique<Impl>()) {
  if (FT_Init_FreeType(&impl_->library) != 0) {
    throw std::runtime_error("cannot start FreeType");
  }
  if (FT_New_Face(impl_->library, path.c_str(), 0, &impl_->face) != 0) {
    // The destructor does not run when the constructor throws, so the library is released by hand.
    FT_Done_FreeType(impl_->library);
    throw std::runtime_error("cannot read the font file " + path);
  }
}

Typeface::~Typeface() {
  // The face belongs to the library and has to go first.
  FT_Done_Face(impl_->face);
  FT_Done_FreeType(impl_->library);
}

Run Typeface::Layout(std::string_view text, double embolden, double thicken) const {
  Run run;
  bool first = true;
  const auto strength = static_cast<FT_Pos>(std::lround(embolden));
  const auto strength_y = static_cast<FT_Pos>(std::lround(thicken));
  for (const char c : text) {
    // The cast keeps a byte above 127 from turning into a negative, hence huge, character code.
    if (FT_Load_Char(impl_->face, static_cast<unsigned char>(c),
                     FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
      throw std::runtime_error(std::string("the font has no glyph for '") + c + "'");
    }
    FT_GlyphSlot slot = impl_->face->glyph;
    FT_Outline& outline = slot->outline;
    if ((strength != 0 || strength_y != 0) && outline.n_points > 0) {
      FT_Outline_EmboldenXY(&outline, strength, strength_y);
    }
    if (outline.n_points > 0) {
      FT_BBox box;
      FT_Outline_Get_BBox(&outline, &box);
      const double left = run.advance + static_cast<double>(box.xMin);
      const double right = run.advance + static_cast<double>(box.xMax);
      const auto bottom = static_cast<double>(box.yMin);
      const auto top = static_cast<double>(box.yMax);
      // The first glyph with ink sets the box outright; a minimum against the initial 0 would
      // stretch the box to the origin.
      run.ink_left = first ? left : std::min(run.ink_left, left);
      run.ink_right = first ? right : std::max(run.ink_right, right);
      run.ink_bottom = first ? bottom : std::min(run.ink_bottom, bottom);
      run.ink_top = first ? top : std::max(run.ink_top, top);
      first = false;
      // Contour ends count from the glyph's own first point, so they are shifted by the points
      // already in the run: after a glyph of 12 points, an end at 7 becomes 19.
      const auto base = static_cast<short>(run.points.size());
      for (int i = 0; i < outline.n_points; ++i) {
        run.points.push_back({run.advance + static_cast<double>(outline.points[i].x),
                              static_cast<double>(outline.points[i].y), outline.tags[i]});
      }
      for (int i = 0; i < outline.n_contours; ++i) {
        run.contour_ends.push_back(static_cast<short>(base + outline.contours[i]));
      }
    }
    // The pen moves by the change in stroke width too, so the clear space between glyphs is kept:
    // an advance of 600 with embolden -15 gives 585.
    run.advance += static_cast<double>(slot->advance.x + strength);
  }
  return run;
}

FontLines Typeface::Lines() const {
  double descender = 0;
  for (const char c : std::string_view("gjpqy")) {
    descender = std::min(descender, Layout(std::string_view(&c, 1)).ink_bottom);
  }
  // Round letters overshoot the lines; so does the foot of a "t" in some
  // faces whose "o" barely does.
  const Run o = Layout("o");
  const double x_height = Layout("x").ink_top;
  // The larger of the two overshoots wins: with x at 500, o from -8 to 510 and the foot of t at
  // -12, it is 12.
  return {x_height, Layout("H").ink_top, Layout("d").ink_top, descender,
          std::max(o.ink_top - x_height, -std::min(o.ink_bottom, Layout("t").ink_bottom))};
}

void Typeface::Render(const Run& run, const Placement& placement, Canvas& canvas) const {
  if (run.points.empty()) {
    return;
  }
  std::vector<FT_Vector> points;
  std::vector<char> tags;
  for (const Run::Point& p : run.points) {
    const double x = placement.ink_left_px + (p.x - run.ink_left) * placement.x_scale;
    // FreeType's y runs up from the canvas bottom, while baseline_px counts down from the top:
    // height 42 and baseline 37 put the baseline at 5.
    const double y = canvas.height - placement.baseline_px + (*placement.zones)(p.y);
    // Outline coordinates are in 64ths of a pixel.
    points.push_back({std::lround(x * 64), std::lround(y * 64)});
    tags.push_back(p.tag);
  }
  std::vector<short> ends = run.contour_ends;
  FT_Outline outline{};
  outline.n_points = static_cast<short>(points.size());
  outline.n_contours = static_cast<short>(ends.size());
  outline.points = points.data();
  outline.tags = tags.data();
  outline.contours = ends.data();
  outline.flags = FT_OUTLINE_NONE;

  // Rendering goes to a blank buffer of its own so that coverage already on the canvas can be
  // added to, not replaced.
  std::vector<unsigned char> buffer(canvas.pixels.size(), 0);
  FT_Bitmap bitmap{};
  bitmap.rows = static_cast<unsigned>(canvas.height);
  bitmap.width = static_cast<unsigned>(canvas.width);
  // A positive pitch puts the top row first, as in Canvas.
  bitmap.pitch = canvas.width;
  bitmap.buffer = buffer.data();
  bitmap.num_grays = 256;
  bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
  if (FT_Outline_Get_Bitmap(impl_->library, &outline, &bitmap) != 0) {
    throw std::runtime_error("FreeType could not render a glyph run");
  }
  for (std::size_t i = 0; i < buffer.size(); ++i) {
    // The sum is an int, so 200 + 100 is capped at 255 before it is narrowed to a byte.
    canvas.pixels[i] = static_cast<std::uint8_t>(std::min(255, canvas.pixels[i] + buffer[i]));
  }
}

}  // namespace pictures
