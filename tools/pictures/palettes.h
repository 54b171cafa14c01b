// The stored palettes, made from anchor rows: each run of anchors is joined
// by a smooth curve that never overshoots (a monotone cubic), so a ramp that
// rises between its anchors keeps rising. Entries outside every run are black.
#pragma once

#include <string>
#include <string_view>

#include "assets/assets.h"

namespace pictures {

struct Palettes {
  assets::PaletteBytes violet{};
  assets::PaletteBytes amber{};
  assets::PaletteBytes emboss{};
  assets::PaletteBytes object{};
};

// Reads the anchor text: "palette NAME" opens a palette, "ENTRY R G B" adds an
// anchor, "break" ends a run, "#" starts a comment. Throws std::runtime_error
// naming the source and line of the first fault.
Palettes ParsePalettes(std::string_view text, const std::string& source_name);

}  // namespace pictures
