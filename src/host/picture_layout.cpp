#include "host/picture_layout.h"

#include <algorithm>
#include <cstring>

namespace host {

PictureLayout LayOutPicture(int window_width, int window_height) {
  const int width = std::max(1, std::min(window_width, window_height * 4 / 3));
  const int height = std::max(1, width * 3 / 4);
  PictureLayout layout;
  layout.picture = {(window_width - width) / 2, (window_height - height) / 2, width, height};
  layout.prescale_width = pc::kScreenWidth * std::max(1, width / pc::kScreenWidth);
  layout.prescale_height = pc::kScreenHeight * std::max(1, height / pc::kScreenHeight);
  return layout;
}

std::vector<Tap> AxisTaps(int source, int prescaled, int shown) {
  const int factor = prescaled / source;
  std::vector<Tap> taps(static_cast<std::size_t>(shown));
  // The centre of shown pixel d falls at prescaled position
  // (d + 1/2) * prescaled / shown - 1/2, here as a fraction over 2 * shown.
  const std::int64_t over = 2 * static_cast<std::int64_t>(shown);
  for (int d = 0; d < shown; ++d) {
    const std::int64_t at = (2 * static_cast<std::int64_t>(d) + 1) * prescaled - shown;
    std::int64_t left = 0;
    std::int64_t part = 0;
    if (at > 0) {
      left = at / over;
      part = at % over;
    }
    if (left >= prescaled - 1) {
      left = prescaled - 1;
      part = 0;
    }
    Tap& tap = taps[static_cast<std::size_t>(d)];
    tap.first = static_cast<int>(left / factor);
    tap.second = static_cast<int>((left + (part != 0 ? 1 : 0)) / factor);
    if (tap.second != tap.first) tap.weight = static_cast<std::uint32_t>((part * 65536 + over / 2) / over);
    if (tap.weight == 0) tap.second = tap.first;
  }
  return taps;
}

std::uint32_t BlendPixels(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const std::uint32_t from = (a >> shift) & 0xFF;
    const std::uint32_t to = (b >> shift) & 0xFF;
    out |= ((from * (65536 - weight) + to * weight + 32768) >> 16) << shift;
  }
  return out;
}

void PictureScaler::Resize(int window_width, int window_height) {
  window_width_ = window_width;
  window_height_ = window_height;
  layout_ = LayOutPicture(window_width, window_height);
  columns_ = AxisTaps(pc::kScreenWidth, layout_.prescale_width, layout_.picture.width);
  rows_ = AxisTaps(pc::kScreenHeight, layout_.prescale_height, layout_.picture.height);
  whole_ = true;
}

Rect PictureScaler::Draw(const pc::FrameBuffer& frame, const Colours& colours, std::uint32_t black,
                         std::uint32_t* pixels, int pitch) {
  if (window_width_ <= 0 || window_height_ <= 0) return {};
  // The source's colours, and the box around those that changed.
  int left = pc::kScreenWidth;
  int right = -1;
  int top = pc::kScreenHeight;
  int bottom = -1;
  for (int y = 0; y < pc::kScreenHeight; ++y) {
    const std::size_t row = static_cast<std::size_t>(y * pc::kScreenWidth);
    int row_left = pc::kScreenWidth;
    int row_right = -1;
    for (int x = 0; x < pc::kScreenWidth; ++x) {
      const std::uint32_t colour = colours[frame[row + static_cast<std::size_t>(x)]];
      std::uint32_t& shown = shown_[row + static_cast<std::size_t>(x)];
      if (colour == shown) continue;
      shown = colour;
      row_left = std::min(row_left, x);
      row_right = x;
    }
    if (row_right < 0) continue;
    left = std::min(left, row_left);
    right = std::max(right, row_right);
    top = std::min(top, y);
    bottom = y;
  }
  const Rect& picture = layout_.picture;
  if (whole_) {
    whole_ = false;
    for (int y = 0; y < window_height_; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(pixels) + y * pitch);
      std::fill(row, row + window_width_, black);
    }
    DrawRows(0, picture.width - 1, 0, pc::kScreenHeight - 1, pixels, pitch);
    return {0, 0, window_width_, window_height_};
  }
  if (bottom < 0) return {};
  // The window columns whose taps reach the changed source columns.
  int first_column = 0;
  while (columns_[static_cast<std::size_t>(first_column)].second < left) ++first_column;
  int last_column = picture.width - 1;
  while (columns_[static_cast<std::size_t>(last_column)].first > right) --last_column;
  int first_row = picture.height;
  int last_row = -1;
  for (int y = 0; y < picture.height; ++y) {
    const Tap& tap = rows_[static_cast<std::size_t>(y)];
    if (tap.second < top || tap.first > bottom) continue;
    first_row = std::min(first_row, y);
    last_row = y;
  }
  DrawRows(first_column, last_column, top, bottom, pixels, pitch);
  return {picture.x + first_column, picture.y + first_row, last_column - first_column + 1, last_row - first_row + 1};
}

// Draws the window rows whose taps reach source rows first_source_row to
// last_source_row, in the columns given (of the picture).
void PictureScaler::DrawRows(int first_column, int last_column, int first_source_row, int last_source_row,
                             std::uint32_t* pixels, int pitch) {
  const Rect& picture = layout_.picture;
  const int source_left = columns_[static_cast<std::size_t>(first_column)].first;
  const int source_right = columns_[static_cast<std::size_t>(last_column)].second;
  const std::size_t bytes = static_cast<std::size_t>(last_column - first_column + 1) * sizeof(std::uint32_t);
  const std::uint32_t* above = nullptr;
  for (int y = 0; y < picture.height; ++y) {
    const Tap& tap = rows_[static_cast<std::size_t>(y)];
    if (tap.second < first_source_row || tap.first > last_source_row) {
      above = nullptr;
      continue;
    }
    auto* out = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(pixels) + (picture.y + y) * pitch) +
                picture.x + first_column;
    if (above != nullptr && tap == rows_[static_cast<std::size_t>(y - 1)]) {
      std::memcpy(out, above, bytes);
      above = out;
      continue;
    }
    const std::uint32_t* source = &shown_[static_cast<std::size_t>(tap.first * pc::kScreenWidth)];
    if (tap.weight != 0) {
      const std::uint32_t* below = &shown_[static_cast<std::size_t>(tap.second * pc::kScreenWidth)];
      for (int x = source_left; x <= source_right; ++x)
        blended_[static_cast<std::size_t>(x)] = BlendPixels(source[x], below[x], tap.weight);
      source = blended_.data();
    }
    for (int x = first_column; x <= last_column; ++x) {
      const Tap& column = columns_[static_cast<std::size_t>(x)];
      out[x - first_column] = column.weight == 0 ? source[column.first]
                                                 : BlendPixels(source[column.first], source[column.second], column.weight);
    }
    above = out;
  }
}

}  // namespace host
