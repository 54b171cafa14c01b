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

assets::PlaneBytes BuildGlyphPlane(const Typeface& typeface, std::string_view title_word);

}  // namespace pictures
