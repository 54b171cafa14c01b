// The picture generators: the committed data is what they make, and faulty
// sources are refused with a message that names the fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "lettering.h"
#include "palettes.h"
#include "pictures.h"
#include "typeface.h"

namespace {

// Tests the picture generators at three levels: the finished data files, single words set in a
// typeface, and the palettes parsed from anchor text. The file test makes everything from the
// default sources and compares it with the committed bytes, which this function reads; a missing
// file reads as empty and so differs. The lettering and palette tests call one step directly with
// small inputs, so a failure there points to the step and not just to a changed file.
std::vector<std::uint8_t> ReadData(const std::string& name) {
  std::ifstream file(std::string(CORVAXIL_SOURCE_DIR) + "/data/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(PicturesGenerator, CommittedFilesAreWhatTheGeneratorMakes) {
  const std::vector<pictures::DataFile> files = pictures::MakePictures(pictures::DefaultSources());
  // Without the count, a file the generator stopped making would go unnoticed, since the loop
  // checks only what it is given.
  ASSERT_EQ(files.size(), 7u);
  for (const pictures::DataFile& file : files) {
    EXPECT_TRUE(file.bytes == ReadData(file.name))
        << file.name << " differs; run the corvaxil_pictures_data target";
  }
}

// Columns of a canvas holding ink.
std::vector<bool> InkedColumns(const pictures::Canvas& c) {
  std::vector<bool> inked(static_cast<std::size_t>(c.width), false);
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      // Pixels fainter than the threshold count as clear, so a column with only a faint edge of a
      // letter is not inked.
      if (c.at(x, y) >= pictures::kInkThreshold) inked[static_cast<std::size_t>(x)] = true;
    }
  }
  return inked;
}

TEST(Lettering, AWordFillsItsWidthAndASpaceKeepsItsColumns) {
  const pictures::Typeface face(pictures::DefaultSources().title_font_path);
  const pictures::FontLines lines = face.Lines();
  const pictures::VerticalZones zones{{{0, 0}, {lines.ascender, 30}}};
  constexpr pictures::Lettering style{0, 0, 3, 8, 1, 7};
  // Several widths, because the word must fill each one while the space inside it stays the same.
  for (const int width : {97, 150, 211}) {
    SCOPED_TRACE("width " + std::to_string(width));
    const std::vector<bool> inked = InkedColumns(pictures::SetWord(face, "Ab cd", zones, width, 36, 33, style));
    // Ink in the first and last columns shows that the word spans the full width. It also means no
    // clear margin can be taken for the word space below.
    EXPECT_TRUE(inked.front());
    EXPECT_TRUE(inked.back());
    // The widest clear run is the word space.
    int run = 0, widest = 0;
    for (const bool ink : inked) {
      // Ink resets the count: ink, clear, clear, ink gives 0, 1, 2, 0 and a widest run of 2.
      run = ink ? 0 : run + 1;
      widest = std::max(widest, run);
    }
    EXPECT_EQ(widest, style.word_space);
  }
}

TEST(PicturesGenerator, RefusesAMissingFont) {
  // Goes through the font paths by pointer to member and spoils one at a time, so each font is
  // shown to be needed while the others are good.
  for (std::string pictures::Sources::*font :
       {&pictures::Sources::text_font_path, &pictures::Sources::name_font_path, &pictures::Sources::title_font_path}) {
    pictures::Sources sources = pictures::DefaultSources();
    sources.*font = "/nonexistent/font.ttf";
    EXPECT_THROW(pictures::MakePictures(sources), std::runtime_error);
  }
}

// Returns the parser's message, or an empty string when it accepts the text, which equals none of
// the expected messages. "anchors" is the source name that the messages begin with.
std::string ParseError(const std::string& text) {
  try {
    pictures::ParsePalettes(text, "anchors");
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

TEST(PaletteAnchors, FaultsAreNamedWithTheirLine) {
  // The other palettes, all valid, so that the violet one holds the only fault. Used alone it
  // lacks violet, a fault of the whole text, whose message therefore has no line number.
  const std::string rest = "palette amber\n0 0 0 0\npalette emboss\n0 0 0 0\npalette object\n0 0 0 0\n";
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"palette violet\n0 0 0\n" + rest, "anchors:2: expected \"ENTRY RED GREEN BLUE\""},
      {"palette violet\n0 0 0 0 9\n" + rest, "anchors:2: expected \"ENTRY RED GREEN BLUE\""},
      {"palette violet\n0 0 0 64\n" + rest, "anchors:2: levels must lie in 0..63"},
      {"palette violet\n9 0 0 0\n9 1 1 1\n" + rest, "anchors:3: entries must rise from 0 to 255"},
      {"palette violet\n256 0 0 0\n" + rest, "anchors:2: entries must rise from 0 to 255"},
      {"0 0 0 0\n", "anchors:1: anchor before any \"palette\" line"},
      {"palette grey\n", "anchors:1: unknown palette \"grey\""},
      {"palette violet\npalette violet\n", "anchors:2: palette violet given twice"},
      {rest, "anchors: palette violet is missing"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseError(c.text), c.message) << c.text;
  }
}

TEST(PaletteAnchors, RunsAreSmoothAndMonotoneBetweenAnchors) {
  // Red goes 0, 10, 10 and green 0, 20, 60 over entries 0, 10 and 20; "break" then ends the run,
  // so nothing is drawn between 20 and 30.
  const pictures::Palettes p = pictures::ParsePalettes(
      "# a comment\npalette violet\n0 0 0 0\n10 10 20 0\n20 10 60 63  # flat, then steep\n"
      "break\n30 5 5 5\n"
      "palette amber\npalette emboss\npalette object\n",
      "anchors");
  for (int e = 1; e <= 20; ++e) {
    // Each entry takes three bytes, red first, so 3 * e + 1 is the green of entry e.
    EXPECT_GE(p.violet[3 * e + 1], p.violet[3 * (e - 1) + 1]);
  }
  for (int e = 10; e <= 20; ++e) {
    // A smooth curve through 0, 10, 10 could swing past 10 after the steep rise; the red must stay
    // at exactly 10.
    EXPECT_EQ(p.violet[3 * e], 10) << "no overshoot on a flat stretch, entry " << e;
  }
  EXPECT_EQ(p.violet[3 * 25], 0) << "entries between runs are black";
  EXPECT_EQ(p.violet[3 * 30], 5);
  // A palette with a heading but no anchors is accepted and stays all zero.
  EXPECT_EQ(p.amber, assets::PaletteBytes{});
}

}  // namespace
