// PlaneA at start: the proportional font's glyph sheet and the title logo,
// pure white (255) on black.
#pragma once

#include <string_view>

#include "assets/assets.h"
#include "typeface.h"

namespace pictures {

// The text a glyph rectangle shows: its letter, or the sign that a capital
// without a letter of its own stands for ("97", "&", "." and "!").
std::string_view GlyphText(int table_index);

// The glyphs in the text face, the logo in the title face.
assets::PlaneBytes BuildGlyphPlane(const Typeface& text_face, const Typeface& title_face,
                                   std::string_view title_word);

}  // namespace pictures
