// src/picture: the screen as pictures show it: the DAC's colours, and the picture laid out
// and scaled for a window. Pure pixel code, no OS calls.
//
// Where the 320x200 picture goes in a window of any size: a 4:3 rectangle
// (the VGA's pixels are 1.2 times as tall as wide), centred, black around.
// It is drawn sharp: first enlarged by whole factors with nearest neighbour
// to the largest size that fits, then stretched linearly the rest of the
// way, so every pixel column and row comes out the same size.
//
// PictureScaler draws that same picture straight into a window's 32-bit
// pixels, for renderers that would do it on the processor anyway. Seen
// from the source, the two passes collapse into one: each window column
// and row shows one source pixel, or a blend of two where the linear pass
// straddles a source boundary. Each distinct window row is made once and
// copied to the rows that show it, and of each row only the columns that
// a changed source pixel reaches are drawn again.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/board.h"

namespace picture {

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct PictureLayout {
  int prescale_width = 0;  // the whole-factor enlargement
  int prescale_height = 0;
  Rect picture;            // the 4:3 rectangle in the window
};

PictureLayout LayOutPicture(int window_width, int window_height);

// What one window pixel along an axis shows: source pixel `first`, blended
// with `second` by `weight` (in 1/65536, 0 where nothing is blended).
struct Tap {
  int first = 0;
  int second = 0;
  std::uint32_t weight = 0;
  bool operator==(const Tap&) const = default;
};

// The taps of a linear stretch from `prescaled` pixels to `shown` pixels,
// where the prescaled pixels are whole-factor copies of `source` pixels;
// sampled at pixel centres, clamped at the edges.
std::vector<Tap> AxisTaps(int source, int prescaled, int shown);

// Channel by channel, a + (b - a) * weight / 65536, rounded.
std::uint32_t BlendPixels(std::uint32_t a, std::uint32_t b, std::uint32_t weight);
// Nearly the same for count pixels of two rows, faster.
void BlendRows(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t weight, std::uint32_t* out, int count);

class PictureScaler {
 public:
  using Colours = std::array<std::uint32_t, 256>;

  // A new window size: the next Draw paints the whole window.
  void Resize(int window_width, int window_height);

  // Brings the window's pixels (pitch in bytes) up to date with the frame
  // seen through the colours, black in the bars; returns the part of the
  // window it changed (empty when nothing did).
  Rect Draw(const pc::FrameBuffer& frame, const Colours& colours, std::uint32_t black, std::uint32_t* pixels,
            int pitch);

 private:
  // Source columns first to last; none where last < first.
  struct Span {
    int first = pc::kScreenWidth;
    int last = -1;
  };
  // The window columns whose taps start at one source pixel: first those
  // that show it alone, then those that blend it with the next.
  struct Run {
    int first_column = 0;
    int plain = 0;
    int blended = 0;
  };

  bool TakeColours(const pc::FrameBuffer& frame, const Colours& colours);
  Rect DrawRows(std::uint32_t* pixels, int pitch);
  void Widen(const std::uint32_t* source, std::uint32_t* out, int first_column, int last_column) const;

  int window_width_ = 0;
  int window_height_ = 0;
  PictureLayout layout_;
  std::vector<Tap> columns_;
  std::vector<Tap> rows_;
  std::array<Run, pc::kScreenWidth> runs_{};
  std::array<int, pc::kScreenWidth> first_column_reaching_{};  // by source column: the window columns
  std::array<int, pc::kScreenWidth> last_column_reaching_{};   // whose taps reach it
  int whole_factor_ = 0;     // the columns' whole factor, where they are one
  pc::FrameBuffer frame_{};  // the source as last drawn
  Colours colours_{};
  std::vector<std::uint32_t> shown_ = std::vector<std::uint32_t>(pc::kFrameBytes);  // the source's colours
  std::array<Span, pc::kScreenHeight> changed_{};  // by source row: what the last frame changed
  std::vector<std::uint32_t> blended_ = std::vector<std::uint32_t>(pc::kScreenWidth);
  std::vector<std::uint32_t> row_;  // one window row of the picture
  bool whole_ = true;
};

}  // namespace picture
