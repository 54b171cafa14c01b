#include "picture/picture_layout.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace picture {
namespace {

// Four 32-bit pixels, for the compiler to move and shuffle as one.
using FourPixels = std::uint32_t __attribute__((vector_size(16)));

// Stores the k-th four of the pixels that four source pixels become, each
// `times` times over.
template <int times, int k>
void Store(FourPixels four, std::uint32_t* out) {
  const FourPixels spread = __builtin_shufflevector(four, four, (4 * k) / times, (4 * k + 1) / times,
                                                    (4 * k + 2) / times, (4 * k + 3) / times);
  std::memcpy(out + 4 * k, &spread, sizeof spread);
}

template <int times, int... k>
void SpreadAll(FourPixels four, std::uint32_t* out, std::integer_sequence<int, k...>) {
  (Store<times, k>(four, out), ...);
}

// Source pixels first to last of a row, widened by fours, each `times`
// times over into the window columns they own.
template <int times>
void Repeat(const std::uint32_t* source, std::uint32_t* out, int first, int last) {
  for (int x = first - first % 4; x <= last; x += 4) {
    FourPixels four;
    std::memcpy(&four, source + x, sizeof four);
    SpreadAll<times>(four, out + x * times, std::make_integer_sequence<int, times>());
  }
}

// Narrows first and last to the first and last places where two rows
// differ, which they do somewhere between them; eight bytes at a time from
// either end, then one by one.
template <typename Value>
void FindChange(const Value* now, const Value* before, int& first, int& last) {
  constexpr int kStep = 8 / sizeof(Value);
  const auto same = [&](int at) { return std::memcmp(now + at, before + at, 8) == 0; };
  while (first + kStep <= last && same(first)) first += kStep;
  while (now[first] == before[first]) ++first;
  while (last - kStep >= first && same(last - kStep + 1)) last -= kStep;
  while (now[last] == before[last]) --last;
}

}  // namespace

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
  // Two channels at a time, 32 bits apart, where no product reaches the next.
  const std::uint64_t keep = 65536 - weight;
  const auto mix = [&](std::uint32_t from, std::uint32_t to) {
    const auto spread = [](std::uint32_t pixel) {
      return (std::uint64_t{pixel} & 0xFF) | ((std::uint64_t{pixel} & 0xFF0000) << 16);
    };
    const std::uint64_t both = ((spread(from) * keep + spread(to) * weight + 0x0000800000008000) >> 16) & 0xFF000000FF;
    return static_cast<std::uint32_t>(both | (both >> 16)) & 0x00FF00FF;
  };
  return mix(a, b) | (mix(a >> 8, b >> 8) << 8);
}

void BlendRows(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t weight, std::uint32_t* out, int count) {
  // Byte by byte in 16-bit arithmetic, so that the compiler does many
  // channels at once: the weight in 1/256, which keeps every channel
  // within one of the exact blend.
  const auto* from = reinterpret_cast<const std::uint8_t*>(a);
  const auto* to = reinterpret_cast<const std::uint8_t*>(b);
  auto* blended = reinterpret_cast<std::uint8_t*>(out);
  const auto towards = static_cast<std::uint16_t>((weight + 128) >> 8);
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
  row_.assign(columns_.size() + 4, 0);  // room for a run's last four
  runs_.fill({});
  for (int x = static_cast<int>(columns_.size()) - 1; x >= 0; --x) {
    Run& run = runs_[static_cast<std::size_t>(columns_[static_cast<std::size_t>(x)].first)];
    run.first_column = x;
    ++(columns_[static_cast<std::size_t>(x)].weight == 0 ? run.plain : run.blended);
  }
  // Taps only ever go right, so these are found in one pass each way. In a
  // picture narrower than the source some source columns reach no column;
  // they stop at the picture's edge, and between two columns they give an
  // empty range.
  const int last_column = static_cast<int>(columns_.size()) - 1;
  int column = 0;
  for (int x = 0; x < pc::kScreenWidth; ++x) {
    while (column < last_column && columns_[static_cast<std::size_t>(column)].second < x) ++column;
    first_column_reaching_[static_cast<std::size_t>(x)] = column;
  }
  column = last_column;
  for (int x = pc::kScreenWidth - 1; x >= 0; --x) {
    while (column > 0 && columns_[static_cast<std::size_t>(column)].first > x) --column;
    last_column_reaching_[static_cast<std::size_t>(x)] = column;
  }
  const bool whole = layout_.picture.width == layout_.prescale_width;
  whole_factor_ = whole ? layout_.picture.width / pc::kScreenWidth : 0;
  whole_ = true;
}

// Takes the frame's colours into shown_, and in changed_ the span of each
// source row that changed (all of it for a whole redraw); false if none did.
bool PictureScaler::TakeColours(const pc::FrameBuffer& frame, const Colours& colours) {
  const bool same_colours = !whole_ && colours == colours_;
  colours_ = colours;
  bool any = false;
  for (int y = 0; y < pc::kScreenHeight; ++y) {
    const std::size_t row = static_cast<std::size_t>(y * pc::kScreenWidth);
    const std::uint8_t* indices = &frame[row];
    std::uint32_t* shown = &shown_[row];
    int first = 0;
    int last = pc::kScreenWidth - 1;
    // Colours go through a row of our own, which the compiler knows no
    // store to shown_ can change.
    std::array<std::uint32_t, pc::kScreenWidth> converted;
    if (same_colours) {
      // With the colours as they were, a pixel of the same index is the same.
      const std::uint8_t* before = &frame_[row];
      if (std::memcmp(indices, before, pc::kScreenWidth) == 0) {
        changed_[static_cast<std::size_t>(y)] = {};
        continue;
      }
      FindChange(indices, before, first, last);
      for (int x = first; x <= last; ++x) converted[static_cast<std::size_t>(x)] = colours[indices[x]];
      std::memcpy(shown + first, converted.data() + first, static_cast<std::size_t>(last - first + 1) * sizeof *shown);
    } else {
      for (std::size_t x = 0; x < converted.size(); ++x) converted[x] = colours[indices[x]];
      if (!whole_) {
        if (std::memcmp(converted.data(), shown, sizeof converted) == 0) {
          changed_[static_cast<std::size_t>(y)] = {};
          continue;
        }
        FindChange(converted.data(), static_cast<const std::uint32_t*>(shown), first, last);
      }
      std::memcpy(shown, converted.data(), sizeof converted);
    }
    changed_[static_cast<std::size_t>(y)] = {first, last};
    any = true;
  }
  frame_ = frame;
  return any;
}

Rect PictureScaler::Draw(const pc::FrameBuffer& frame, const Colours& colours, std::uint32_t black,
                         std::uint32_t* pixels, int pitch) {
  if (window_width_ <= 0 || window_height_ <= 0) return {};
  const bool whole = whole_;
  const bool any = TakeColours(frame, colours);
  whole_ = false;
  if (whole) {
    for (int y = 0; y < window_height_; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(pixels) + y * pitch);
      std::fill(row, row + window_width_, black);
    }
    DrawRows(pixels, pitch);
    return {0, 0, window_width_, window_height_};
  }
  return any ? DrawRows(pixels, pitch) : Rect{};
}

// Draws, of every window row whose taps reach a changed source row, the
// columns that reach its changes; returns the box around them. Each
// distinct row is made once in row_, which stays in the cache, and copied
// from there.
Rect PictureScaler::DrawRows(std::uint32_t* pixels, int pitch) {
  const Rect& picture = layout_.picture;
  int left = picture.width;
  int right = -1;
  int top = picture.height;
  int bottom = -1;
  Tap made{-1, -1, 0};
  for (int y = 0; y < picture.height; ++y) {
    const Tap& tap = rows_[static_cast<std::size_t>(y)];
    const Span& upper = changed_[static_cast<std::size_t>(tap.first)];
    const Span& lower = changed_[static_cast<std::size_t>(tap.second)];
    const int first = std::min(upper.first, lower.first);
    const int last = std::max(upper.last, lower.last);
    if (last < first) continue;
    const int first_column = first_column_reaching_[static_cast<std::size_t>(first)];
    const int last_column = last_column_reaching_[static_cast<std::size_t>(last)];
    if (last_column < first_column) continue;
    // One tap always has the same span, so a row made for it still holds.
    if (tap != made) {
      const std::uint32_t* source = &shown_[static_cast<std::size_t>(tap.first * pc::kScreenWidth)];
      if (tap.weight != 0) {
        const std::uint32_t* below = &shown_[static_cast<std::size_t>(tap.second * pc::kScreenWidth)];
        // Padded to whole fours for the widening.
        const int from = columns_[static_cast<std::size_t>(first_column)].first / 4 * 4;
        const int to = columns_[static_cast<std::size_t>(last_column)].second / 4 * 4 + 4;
        BlendRows(source + from, below + from, tap.weight, blended_.data() + from, to - from);
        source = blended_.data();
      }
      Widen(source, row_.data(), first_column, last_column);
      made = tap;
    }
    auto* out = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(pixels) + (picture.y + y) * pitch) +
                picture.x + first_column;
    std::memcpy(out, row_.data() + first_column,
                static_cast<std::size_t>(last_column - first_column + 1) * sizeof *out);
    left = std::min(left, first_column);
    right = std::max(right, last_column);
    top = std::min(top, y);
    bottom = y;
  }
  if (bottom < 0) return {};
  return {picture.x + left, picture.y + top, right - left + 1, bottom - top + 1};
}

// Of one source row, the picture's columns first to last (and maybe a few
// around them): each source pixel's run of columns, then the columns that
// blend it with the next.
void PictureScaler::Widen(const std::uint32_t* source, std::uint32_t* out, int first_column, int last_column) const {
  const int first = columns_[static_cast<std::size_t>(first_column)].first;
  const int last = columns_[static_cast<std::size_t>(last_column)].second;
  switch (whole_factor_) {
    case 1: std::memcpy(out + first, source + first, static_cast<std::size_t>(last - first + 1) * sizeof *out); return;
    case 2: Repeat<2>(source, out, first, last); return;
    case 3: Repeat<3>(source, out, first, last); return;
    case 4: Repeat<4>(source, out, first, last); return;
    case 5: Repeat<5>(source, out, first, last); return;
    default: break;
  }
  for (int x = first; x <= last; ++x) {
    const Run& run = runs_[static_cast<std::size_t>(x)];
    const std::uint32_t pixel = source[x];
    const FourPixels four = {pixel, pixel, pixel, pixel};
    std::uint32_t* at = out + run.first_column;
    // By fours, past the run's end into columns written after it.
    for (int i = 0; i < run.plain; i += 4) std::memcpy(at + i, &four, sizeof four);
    for (int i = run.plain; i < run.plain + run.blended; ++i) {
      const Tap& column = columns_[static_cast<std::size_t>(run.first_column + i)];
      at[i] = BlendPixels(pixel, source[column.second], column.weight);
    }
  }
}

}  // namespace picture
