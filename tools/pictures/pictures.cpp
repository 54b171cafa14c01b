/*
 * Turns the fonts, the anchor rows and the first two lines of the end text into the named byte
 * files that the show embeds. The fonts and the palette text are read before a picture is built,
 * so an unreadable source ends the run with an exception and no partial list. Nothing is written
 * to disk here; the caller gets the files in memory.
 */
#include "pictures.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "assets/texts.h"
#include "generators/dome_picture.h"
#include "generators/texture_picture.h"
#include "glyph_sheet.h"
#include "palettes.h"
#include "texture_name.h"
#include "typeface.h"

namespace pictures {
namespace {

std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    throw std::runtime_error("cannot read " + path);
  }
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Line n (from 0) of the end text, without its line end and leading spaces.
std::string_view EndTextLine(int n) {
  std::string_view text = assets::kEndText;
  for (; n > 0; --n) {
    // The text must hold at least n line ends; the 2 steps over CR and LF.
    text.remove_prefix(text.find("\r\n") + 2);
  }
  text = text.substr(0, text.find("\r\n"));
  text.remove_prefix(text.find_first_not_of(' '));
  return text;
}

// The title word is the first line; the group's name is the first two words
// of the second ("Tesmora Kivolt 64K intro").
std::string_view TitleWord() { return EndTextLine(0); }
std::string_view GroupName() {
  const std::string_view line = EndTextLine(1);
  // In the example the inner find gives 7 and the outer one, starting at 8, gives 14, so "Tesmora
  // Kivolt" stays. A line with fewer than two spaces is kept whole.
  return line.substr(0, line.find(' ', line.find(' ') + 1));
}

template <typename Bytes>
DataFile File(std::string name, const Bytes& bytes) {
  return {std::move(name), std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
}

}  // namespace

Sources DefaultSources() {
  return {CORVAXIL_TEXT_FONT, CORVAXIL_NAME_FONT, CORVAXIL_TITLE_FONT, CORVAXIL_PICTURE_PALETTES};
}

std::vector<DataFile> MakePictures(const Sources& sources) {
  const Typeface text_face(sources.text_font_path);
  const Typeface name_face(sources.name_font_path);
  const Typeface title_face(sources.title_font_path);
  const Palettes palettes = ParsePalettes(ReadText(sources.palettes_path), sources.palettes_path);
  assets::PlaneBytes texture = BuildTexturePlane();
  // The name overwrites its box in the finished texture, so this must follow the build and precede
  // the copy into plane_b.bin.
  DrawTextureName(name_face, GroupName(), texture);
  return {
      File("plane_a.bin", BuildGlyphPlane(text_face, title_face, TitleWord())),
      File("plane_b.bin", texture),
      File("plane_f.bin", BuildDomePlane()),
      File("violet.pal", palettes.violet),
      File("amber.pal", palettes.amber),
      File("emboss.pal", palettes.emboss),
      File("object.pal", palettes.object),
  };
}

}  // namespace pictures
