#include "scenes/textured_triangle.h"

#include <algorithm>
#include <utility>

namespace scenes {
namespace {

constexpr int kFractionBits = 16;
constexpr int kLastColumn = gfx::kWidth - 1;
constexpr int kLastRow = gfx::kHeight - 1;

struct Vertex {
  ScreenPoint screen;
  TexturePoint texture;
};

std::int32_t Fixed(std::int16_t value) { return static_cast<std::int32_t>(value) * (1 << kFractionBits); }

// The per-row change of a record value along an edge of rows rows; the
// difference is a 16-bit value, as the record's words are.
std::int32_t Slope(std::int16_t from, std::int16_t to, int rows) {
  return Fixed(static_cast<std::int16_t>(to - from)) / rows;
}

struct Edge {
  std::int32_t x = 0, u = 0, v = 0;
  std::int32_t dx = 0, du = 0, dv = 0;

  void StartAt(const Vertex& p) {
    x = Fixed(p.screen.x);
    u = Fixed(p.texture.u);
    v = Fixed(p.texture.v);
  }
  void SlopesFrom(const Vertex& a, const Vertex& b) {
    const int rows = b.screen.y - a.screen.y;
    dx = Slope(a.screen.x, b.screen.x, rows);
    du = Slope(a.texture.u, b.texture.u, rows);
    dv = Slope(a.texture.v, b.texture.v, rows);
  }
  void Advance() {
    x += dx;
    u += du;
    v += dv;
  }
};

class TriangleFill {
 public:
  TriangleFill(const gfx::Plane& texture, std::uint8_t depth, gfx::Plane& destination, gfx::Plane& depth_plane)
      : texture_(texture), depth_(depth), destination_(destination), depth_plane_(depth_plane) {}

  // Rows outside the plane are walked too, so the edges stay exact for the
  // rows that are drawn.
  void WalkRows(int first_row, int end_row, Edge& left, Edge& right) {
    for (int y = first_row; y < end_row; ++y) {
      if (y >= 0 && y <= kLastRow) DrawSpan(static_cast<std::int32_t>(y) * gfx::kWidth, left, right);
      left.Advance();
      right.Advance();
    }
  }

 private:
  void DrawSpan(std::int32_t row_offset, const Edge& left, const Edge& right) {
    const int xa = left.x >> kFractionBits;
    const int xb = right.x >> kFractionBits;
    const auto n = static_cast<std::int16_t>(xb - xa);
    if (n < 0) return;  // only from truncation on very thin triangles
    // Pixels left of column 0 are stepped over in one go, as if visited.
    const int first = std::max(xa, 0);
    const int last = std::min(xa + n, kLastColumn);
    if (first > last) return;
    std::int32_t du = 0, dv = 0;
    if (n != 0) {
      du = (right.u - left.u) / n;
      dv = (right.v - left.v) / n;
    }
    const std::int32_t u = left.u + (first - xa) * du;
    const std::int32_t v = left.v + (first - xa) * dv;
    const int steps = last - first;
    // Nothing bounds the coordinates a triangle is given (the show's object
    // stays inside the texture), and reads past its edges take the edge
    // texel. The coordinates move in a straight line, so the span's two ends
    // tell whether any pixel needs that test.
    if (Inside(u, du, steps, kLastColumn) && Inside(v, dv, steps, kLastRow)) {
      Fill(row_offset + first, steps, u, v, du, dv, [](int column, int row) { return row * gfx::kWidth + column; });
    } else {
      Fill(row_offset + first, steps, u, v, du, dv, [](int column, int row) {
        return std::clamp(row, 0, kLastRow) * gfx::kWidth + std::clamp(column, 0, kLastColumn);
      });
    }
  }

  // Whether a coordinate stays within 0..last for steps steps from start.
  static bool Inside(std::int32_t start, std::int32_t step, int steps, int last) {
    const std::int64_t end = start + static_cast<std::int64_t>(step) * steps;
    const std::int64_t limit = static_cast<std::int64_t>(last + 1) << kFractionBits;
    return start >= 0 && end >= 0 && start < limit && end < limit;
  }

  // texel_offset turns a texel's column and row into its plane offset.
  template <typename TexelOffset>
  void Fill(std::int32_t offset, int steps, std::int32_t u, std::int32_t v, std::int32_t du, std::int32_t dv,
            TexelOffset texel_offset) {
    for (const std::int32_t end = offset + steps; offset <= end; ++offset, u += du, v += dv) {
      if (depth_plane_[offset] >= depth_) continue;
      destination_[offset] = texture_[texel_offset(u >> kFractionBits, v >> kFractionBits)];
      depth_plane_[offset] = depth_;
    }
  }

  const gfx::Plane& texture_;
  std::uint8_t depth_;
  gfx::Plane& destination_;
  gfx::Plane& depth_plane_;
};

// Sorts by ascending y; equal y never swaps, so the order of equal rows is
// the order given.
void SortByY(std::array<Vertex, 3>& p) {
  Vertex held = p[0];
  if (held.screen.y > p[1].screen.y) std::swap(held, p[1]);
  if (held.screen.y > p[2].screen.y) std::swap(held, p[2]);
  p[0] = held;
  if (p[1].screen.y > p[2].screen.y) std::swap(p[1], p[2]);
}

}  // namespace

void DrawTexturedTriangle(TriangleRecord& record, const gfx::Plane& texture, std::uint8_t depth,
                          gfx::Plane& destination, gfx::Plane& depth_plane) {
  std::array<Vertex, 3> p;
  for (std::size_t i = 0; i < 3; ++i) p[i] = {record.screen[i], record.texture[i]};
  SortByY(p);
  for (std::size_t i = 0; i < 3; ++i) {
    record.screen[i] = p[i].screen;
    record.texture[i] = p[i].texture;
  }
  const int y0 = p[0].screen.y, y1 = p[1].screen.y, y2 = p[2].screen.y;
  if (y2 == y0) return;

  Edge long_edge, short_edge;
  long_edge.SlopesFrom(p[0], p[2]);
  Edge* left = nullptr;
  Edge* right = nullptr;
  TriangleFill fill(texture, depth, destination, depth_plane);

  if (y1 > y0) {
    short_edge.SlopesFrom(p[0], p[1]);
    long_edge.StartAt(p[0]);
    short_edge.StartAt(p[0]);
    const bool long_is_right = long_edge.dx >= short_edge.dx;
    left = long_is_right ? &short_edge : &long_edge;
    right = long_is_right ? &long_edge : &short_edge;
    fill.WalkRows(y0, y1, *left, *right);
  } else {
    // Flat top: the edge from vertex 0 is the long edge, the one from
    // vertex 1 gets its slopes for the lower part below.
    long_edge.StartAt(p[0]);
    short_edge.StartAt(p[1]);
    const bool vertex1_left = p[1].screen.x < p[0].screen.x;
    left = vertex1_left ? &short_edge : &long_edge;
    right = vertex1_left ? &long_edge : &short_edge;
  }

  if (y2 > y1) {
    // The short edge turns at vertex 1 and goes on from where it got to.
    short_edge.SlopesFrom(p[1], p[2]);
    fill.WalkRows(y1, y2, *left, *right);
  }
}

}  // namespace scenes
