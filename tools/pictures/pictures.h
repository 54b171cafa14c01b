// Every picture and palette that the show carries in data/, made from the
// fonts, the anchor rows in palettes.txt and the texts the show prints.
#pragma once

#include <string>
#include <vector>

#include "assets/assets.h"

namespace pictures {

struct Sources {
  std::string text_font_path;   // the glyph sheet's face
  std::string name_font_path;   // the group's name's face
  std::string title_font_path;  // the heavier face of the logo
  std::string palettes_path;    // anchor rows
};

// The sources this build was configured with.
Sources DefaultSources();

// One output file: its name under data/ and its bytes.
struct DataFile {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

// Throws std::runtime_error with a readable message when a source is unusable.
std::vector<DataFile> MakePictures(const Sources& sources);

}  // namespace pictures
