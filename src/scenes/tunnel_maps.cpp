#include "scenes/tunnel_maps.h"

#include <algorithm>

#include "gfx/sine.h"

namespace scenes {
namespace {

constexpr int kQuarterWidth = kCentreX;   // dx 0..159, plus a margin column at 160
constexpr int kQuarterHeight = kCentreY;  // dy 0..99, plus a margin row at 100
constexpr int kMaxRadius = 189;
constexpr int kQuarterTurn = 180;

// The lower-right quarter with its one-pixel margin, which the hole filling
// reads but never fills.
using Quarter = std::array<std::array<std::uint8_t, kQuarterWidth + 1>, kQuarterHeight + 1>;
Quarter ScratchQuarter;

gfx::Plane Columns{};

// Plots every (radius, angle) pair; later plots win, so the largest radius
// and then the largest angle own a cell. The value stored is the angle or
// the radius.
template <typename Value>
void PlotQuarter(Value value) {
  for (auto& row : ScratchQuarter) row.fill(0);
  for (int r = 0; r <= kMaxRadius; ++r) {
    for (int a = 0; a <= kQuarterTurn; ++a) {
      const int dx = gfx::ScaledSin(static_cast<std::int16_t>(r), static_cast<std::uint16_t>(a));
      const int dy = gfx::ScaledCos(static_cast<std::int16_t>(r), static_cast<std::uint16_t>(a));
      if (dx <= kQuarterWidth && dy <= kQuarterHeight) ScratchQuarter[dy][dx] = value(r, a);
    }
  }
}

// One in-place pass: a zero cell takes the largest of its four neighbours,
// the left and upper ones already filled.
void FillQuarterHoles() {
  for (int dy = 0; dy < kQuarterHeight; ++dy) {
    for (int dx = 0; dx < kQuarterWidth; ++dx) {
      std::uint8_t& cell = ScratchQuarter[dy][dx];
      if (cell != 0) continue;
      const std::uint8_t above = dy > 0 ? ScratchQuarter[dy - 1][dx] : 0;
      const std::uint8_t left = dx > 0 ? ScratchQuarter[dy][dx - 1] : 0;
      cell = std::max({above, ScratchQuarter[dy][dx + 1], left, ScratchQuarter[dy + 1][dx]});
    }
  }
}

// Reflects the quarter into all four; the lower-left and upper-right
// quarters go through change_value, the point-reflected upper-left does not.
template <typename Change>
void MirrorQuarter(gfx::Plane& map, Change change_value) {
  for (int dy = 0; dy < kQuarterHeight; ++dy) {
    for (int dx = 0; dx < kQuarterWidth; ++dx) {
      const std::uint8_t q = ScratchQuarter[dy][dx];
      const std::uint8_t changed = change_value(q);
      const int below = (kCentreY + dy) * gfx::kWidth;
      const int above = (kCentreY - 1 - dy) * gfx::kWidth;
      map[below + kCentreX + dx] = q;
      map[below + kCentreX - 1 - dx] = changed;
      map[above + kCentreX - 1 - dx] = q;
      map[above + kCentreX + dx] = changed;
    }
  }
}

void BuildColumnMap() {
  for (int y = 0; y < gfx::kHeight; ++y) {
    for (int x = 0; x < gfx::kWidth; ++x) {
      const int i = y * gfx::kWidth + x;
      Columns[i] = static_cast<std::uint8_t>((AngleMap()[i] + QuadrantOffset(x, y)) >> 2);
    }
  }
}

// value + scroll less a turn from 185 on, as WrapLookup, in 8 bits: for a
// scroll of at most 185 the sum reaches 185 just when value reaches
// 185 - scroll, and neither result exceeds 185.
std::uint8_t ScrollAndWrap(std::uint8_t value, std::uint8_t scroll) {
  const auto reach = static_cast<std::uint8_t>(kLookupWrap - scroll);
  return value >= reach ? static_cast<std::uint8_t>(value - reach + (kLookupWrap - kTextureTurn))
                        : static_cast<std::uint8_t>(value + scroll);
}

}  // namespace

const gfx::Plane& ColumnMap() { return Columns; }

void BuildTunnelMaps() {
  gfx::ClearPlane(gfx::PlaneC);

  PlotQuarter([](int, int a) { return static_cast<std::uint8_t>(a); });
  FillQuarterHoles();
  // 180 - angle makes the full-turn angle run on across each axis.
  MirrorQuarter(AngleMap(), [](std::uint8_t v) { return static_cast<std::uint8_t>(kQuarterTurn - v); });

  PlotQuarter([](int r, int) { return static_cast<std::uint8_t>(r); });
  FillQuarterHoles();
  MirrorQuarter(DistanceMap(), [](std::uint8_t v) { return v; });
  BuildColumnMap();
}

RowOffsetTable BuildRowOffsetTable() {
  RowOffsetTable table{};
  for (std::size_t k = 0; k < table.size(); ++k) table[k] = RowOffset(static_cast<std::uint16_t>(k));
  return table;
}

void TunnelTexelOffsets(const std::uint8_t* columns, const std::uint8_t* row_values, int count,
                        std::uint16_t angle_scroll, std::uint16_t depth_scroll, std::uint16_t* offsets) {
  const auto column_scroll = static_cast<std::uint8_t>(angle_scroll);
  const auto row_scroll = static_cast<std::uint8_t>(depth_scroll);
  for (int k = 0; k < count; ++k) {
    const std::uint8_t column = ScrollAndWrap(columns[k], column_scroll);
    const std::uint8_t row = ScrollAndWrap(row_values[k], row_scroll);
    offsets[k] = static_cast<std::uint16_t>(RowOffset(row) + column);
  }
}

}  // namespace scenes
