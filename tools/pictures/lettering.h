// A word set tight for a picture: every letter drawn on its own, placed so
// that the white between neighbours looks even whatever their shapes, and
// the whole word stretched to fill a given width exactly.
#pragma once

#include <string_view>

#include "typeface.h"

namespace pictures {

struct Lettering {
  double embolden;  // font units added to every stroke's width (negative: taken off)
  double thicken;   // font units added to every stroke's height (negative: taken off)
  double gap;       // the mean clear columns wanted between two letters
  int gap_depth;    // per row, clear columns beyond this count no more
  int gap_least;    // no row of two neighbours closer than this
  int word_space;   // clear columns for a space, between the words' ink
};

// A canvas of `width` x `height` coverage whose ink runs from its first
// column to its last, on the baseline `baseline_px` rows below its top.
Canvas SetWord(const Typeface& face, std::string_view text, const VerticalZones& zones, int width,
               int height, double baseline_px, const Lettering& style);

}  // namespace pictures
