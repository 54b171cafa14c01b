/*
 * Scales the show's frames of palette indices into a window's 32-bit pixels, as a centred 4:3
 * picture, and redraws only what changed. Resize must come first: it works out the layout and, for
 * each window column and row, the one or two source pixels it shows. Draw then has TakeColours
 * convert the frame into shown_ and find the box that differs, and DrawRows blends source rows and
 * has Widen spread them across the columns. After a Resize the next Draw paints the whole window;
 * later ones rely on the pixel buffer still holding the last picture.
 */
#include "host/picture_layout.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

// Columns first to last of the source's pixels each `times` times over.
template <int times>
void Repeat(const std::uint32_t* source, std::uint32_t* out, int first, int last) {
  // Three runs: the rest of a source pixel begun before first, whole groups, then a cut-off last
  // group. With times 3, columns 4 to 10 take source 1 twice, source 2 three times and source 3
  // twice.
  int x = first;
  for (; x <= last && x % times != 0; ++x) *out++ = source[x / times];
  for (; x + times - 1 <= last; x += times) {
    const std::uint32_t pixel = source[x / times];
    for (int i = 0; i < times; ++i) *out++ = pixel;
  }
  for (; x <= last; ++x) *out++ = source[x / times];
}

}  // namespace

PictureLayout LayOutPicture(int window_width, int window_height) {
  // The width is the smaller of what the window has and what its height allows at 4:3: 1000x600
  // gives min(1000, 800) = 800, so the picture is 800x600 at x 100. At least one pixel is kept
  // each way, so the tap tables are never empty.
  const int width = std::max(1, std::min(window_width, window_height * 4 / 3));
  const int height = std::max(1, width * 3 / 4);
  PictureLayout layout;
  layout.picture = {(window_width - width) / 2, (window_height - height) / 2, width, height};
  layout.prescale_width = pc::kScreenWidth * std::max(1, width / pc::kScreenWidth);
  layout.prescale_height = pc::kScreenHeight * std::max(1, height / pc::kScreenHeight);
  return layout;
}

// Samples as if the source were first enlarged by a whole factor and then smoothly resized,
// without making the enlarged picture: both neighbours are mapped straight back to source pixels,
// so a blend appears just where two of them meet. For source 2, prescaled 4 and shown 5, the
// pixels are 0, 0, half of each, 1, 1.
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
    // The first centres can fall left of prescaled pixel 0; they keep left and part at 0.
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
    // Keeps weight 0 and a single source pixel in step, since Resize and DrawRows look at the
    // weight alone to decide on blending.
    if (tap.weight == 0) tap.second = tap.first;
  }
  return taps;
}

// The weight is b's share in 1/65536. Adding 32768 rounds to nearest, so 0 and 255 at weight 32768
// give 128.
std::uint32_t BlendPixels(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const std::uint32_t from = (a >> shift) & 0xFF;
    const std::uint32_t to = (b >> shift) & 0xFF;
    out |= ((from * (65536 - weight) + to * weight + 32768) >> 16) << shift;
  }
  return out;
}

void BlendRows(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t weight, std::uint32_t* out, int count) {
  // Byte by byte in 16-bit arithmetic, so that the compiler does many
  // channels at once: the weight in 1/256, which keeps every channel
  // within one of the exact blend.
  const auto* from = reinterpret_cast<const std::uint8_t*>(a);
  const auto* to = reinterpret_cast<const std::uint8_t*>(b);
  auto* blended = reinterpret_cast<std::uint8_t*>(out);
  const auto towards = static_cast<std::uint16_t>((weight + 128) >> 8);
  // The two shares add up to 256, so the largest sum below, 255 * 256 + 128 = 65408, still fits 16
  // bits.
  const auto keep = static_cast<std::uint16_t>(256 - towards);
  for (int i = 0; i < 4 * count; ++i)
    blended[i] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(from[i] * keep + to[i] * towards + 128) >> 8);
}

void PictureScaler::Resize(int window_width, int window_height) {
  window_width_ = window_width;
  window_height_ = window_height;
  layout_ = LayOutPicture(window_width, window_height);
  columns_ = AxisTaps(pc::kScreenWidth, layout_.prescale_width, layout_.picture.width);
  rows_ = AxisTaps(pc::kScreenHeight, layout_.prescale_height, layout_.picture.height);
  column_sources_.clear();
  blended_columns_.clear();
  for (std::size_t x = 0; x < columns_.size(); ++x) {
    column_sources_.push_back(static_cast<std::uint16_t>(columns_[x].first));
    // Gathered in rising order, which Widen's binary search needs.
    if (columns_[x].weight != 0) blended_columns_.push_back(static_cast<int>(x));
  }
  // The width alone decides: rows are blended in DrawRows before they are widened.
  const bool whole = layout_.picture.width == layout_.prescale_width;
  whole_factor_ = whole ? layout_.picture.width / pc::kScreenWidth : 0;
  // The taps and layout are new, so nothing drawn before can be kept.
  whole_ = true;
}

// Takes the frame's colours into shown_; false if none changed, else the
// source box around those that did.
bool PictureScaler::TakeColours(const pc::FrameBuffer& frame, const Colours& colours, Rect& changed) {
  const bool same_colours = !whole_ && colours == colours_;
  colours_ = colours;
  int left = pc::kScreenWidth;
  int right = -1;
  int top = pc::kScreenHeight;
  int bottom = -1;
  for (int y = 0; y < pc::kScreenHeight; ++y) {
    const std::size_t row = static_cast<std::size_t>(y * pc::kScreenWidth);
    // With the colours as they were, a row of the same indices is the same.
    if (same_colours && std::memcmp(&frame[row], &frame_[row], pc::kScreenWidth) == 0) continue;
    std::uint32_t* shown = &shown_[row];
    std::array<std::uint32_t, pc::kScreenWidth> converted;
    for (int x = 0; x < pc::kScreenWidth; ++x) converted[static_cast<std::size_t>(x)] = colours[frame[row + static_cast<std::size_t>(x)]];
    // A palette change can leave a row's colours as they were, if it uses none of the changed
    // entries. Past this test at least one pixel differs, so both searches below stop inside the
    // row.
    if (std::memcmp(converted.data(), shown, sizeof converted) == 0) continue;
    int row_left = 0;
    while (converted[static_cast<std::size_t>(row_left)] == shown[row_left]) ++row_left;
    int row_right = pc::kScreenWidth - 1;
    while (converted[static_cast<std::size_t>(row_right)] == shown[row_right]) --row_right;
    std::memcpy(shown, converted.data(), sizeof converted);
    left = std::min(left, row_left);
    right = std::max(right, row_right);
    top = std::min(top, y);
    bottom = y;
  }
  frame_ = frame;
  // With no change this box is meaningless, and the false result tells Draw to ignore it.
  changed = {left, top, right - left + 1, bottom - top + 1};
  return bottom >= 0;
}

Rect PictureScaler::Draw(const pc::FrameBuffer& frame, const Colours& colours, std::uint32_t black,
                         std::uint32_t* pixels, int pitch) {
  if (window_width_ <= 0 || window_height_ <= 0) return {};
  const Rect& picture = layout_.picture;
  Rect source;
  if (whole_) {
    TakeColours(frame, colours, source);
    whole_ = false;
    for (int y = 0; y < window_height_; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(pixels) + y * pitch);
      std::fill(row, row + window_width_, black);
    }
    DrawRows(0, picture.width - 1, 0, pc::kScreenHeight - 1, pixels, pitch);
    return {0, 0, window_width_, window_height_};
  }
  if (!TakeColours(frame, colours, source)) return {};
  const int right = source.x + source.width - 1;
  const int bottom = source.y + source.height - 1;
  // The window columns and rows whose taps reach the changed source pixels.
  int first_column = 0;
  while (columns_[static_cast<std::size_t>(first_column)].second < source.x) ++first_column;
  int last_column = picture.width - 1;
  while (columns_[static_cast<std::size_t>(last_column)].first > right) --last_column;
  int first_row = 0;
  while (rows_[static_cast<std::size_t>(first_row)].second < source.y) ++first_row;
  int last_row = picture.height - 1;
  while (rows_[static_cast<std::size_t>(last_row)].first > bottom) --last_row;
  DrawRows(first_column, last_column, source.y, bottom, pixels, pitch);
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
  // The row just drawn, or null if the window row before was skipped. Null at the start also keeps
  // rows_[y - 1] from being read for y = 0.
  const std::uint32_t* above = nullptr;
  for (int y = 0; y < picture.height; ++y) {
    const Tap& tap = rows_[static_cast<std::size_t>(y)];
    if (tap.second < first_source_row || tap.first > last_source_row) {
      above = nullptr;
      continue;
    }
    auto* out = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(pixels) + (picture.y + y) * pitch) +
                picture.x + first_column;
    // Equal taps make equal rows, so a source row repeated over several window rows is worked out
    // once and then copied.
    if (above != nullptr && tap == rows_[static_cast<std::size_t>(y - 1)]) {
      std::memcpy(out, above, bytes);
      above = out;
      continue;
    }
    const std::uint32_t* source = &shown_[static_cast<std::size_t>(tap.first * pc::kScreenWidth)];
    if (tap.weight != 0) {
      const std::uint32_t* below = &shown_[static_cast<std::size_t>(tap.second * pc::kScreenWidth)];
      // Written at the same column numbers as in the source, so Widen can index either one the
      // same way.
      BlendRows(source + source_left, below + source_left, tap.weight, blended_.data() + source_left,
                source_right - source_left + 1);
      source = blended_.data();
    }
    Widen(source, out, first_column, last_column);
    above = out;
  }
}

// One source row into the window's columns first to last: each column its
// source pixel, then the few that straddle two blended.
void PictureScaler::Widen(const std::uint32_t* source, std::uint32_t* out, int first_column, int last_column) const {
  // Factors with their own case get a copy loop of fixed length. A whole factor above 5 comes out
  // the same by the lookup below, because blended_columns_ is then empty.
  switch (whole_factor_) {
    case 1: Repeat<1>(source, out, first_column, last_column); return;
    case 2: Repeat<2>(source, out, first_column, last_column); return;
    case 3: Repeat<3>(source, out, first_column, last_column); return;
    case 4: Repeat<4>(source, out, first_column, last_column); return;
    case 5: Repeat<5>(source, out, first_column, last_column); return;
    default: break;
  }
  for (int x = first_column; x <= last_column; ++x) out[x - first_column] = source[column_sources_[static_cast<std::size_t>(x)]];
  auto blended = std::lower_bound(blended_columns_.begin(), blended_columns_.end(), first_column);
  for (; blended != blended_columns_.end() && *blended <= last_column; ++blended) {
    const Tap& column = columns_[static_cast<std::size_t>(*blended)];
    out[*blended - first_column] = BlendPixels(source[column.first], source[column.second], column.weight);
  }
}

}  // namespace host
