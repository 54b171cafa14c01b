#include "generators/texture_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "generators/noise.h"

namespace pictures {
namespace {

constexpr int kWidth = 320;

// The bright flare: an elliptical glow, rows 43..81 by columns 246..287.
struct Box {
  int left, top, width, height;
};
constexpr Box kGlow{246, 43, 42, 39};

// The translucent flares: discs that look round on the 4:3 screen, whose
// pixels are 1.2 times taller than wide.
constexpr std::array<Box, 4> kDiscs{{
    {90, 90, 84, 69}, {186, 90, 56, 48}, {251, 90, 35, 29}, {294, 90, 18, 16}}};
constexpr int kDiscRim = 16;
constexpr int kDiscPeak = 50;

// The marble: values 8..119, repeating every 90 pixels both ways. Eddies
// twist broad bands of light and shade and narrow flat-topped veins; a slow
// swing across the whole tile gives the tunnels large light and dark shapes.
// Then the marble is lit as if embossed, from a fixed light, so that every
// band and vein has a lit and a shaded flank, sharp at 320x200 and no finer.
//
// The tunnels draw the tile turning by one column and streaming by three
// rows a picture, and what changes a pixel from one picture to the next is
// how the tile changes over that step. The bands and veins run along it (one
// column across to three rows down), so they stay crisp in the tunnels and
// yet barely flicker near the hole, where many rows fall on one pixel; the
// eddies curl them into the swirls that stream past.
constexpr int kTileLow = 8;
constexpr int kTileHigh = 119;
constexpr std::uint64_t kMarbleSeed = 1997;
constexpr double kSwingWeight = 0.5;
constexpr double kSwingContrast = 1.5;
constexpr double kWarp = 4;  // pixels
// Bands and veins: the turns of their phase across and down the tile, the
// weight of the noise that bends it, and their weights in the marble.
constexpr double kAcross = 3, kDown = 1;
constexpr double kBandBend = 1.5;
constexpr double kBandWeight = 0.7;
constexpr double kBandEdge = 3;  // how sharply a band turns from light to shade
constexpr double kVeinBend = 2;
constexpr double kVeinWeight = 0.42;
constexpr double kVeinHalf = 0.25;  // of |sin|: veins two or three pixels wide
constexpr double kVeinTop = 0.4;    // of the vein's width
// The emboss: light falls across the tile from its right, which the tunnels
// turn into light from one side of the turn; the weight of its shading and
// how softly the steepest flanks saturate.
constexpr double kRelief = 2.3;
constexpr double kReliefKnee = 4;
// The tones: a curve that lifts them, so more of the tile reaches the
// palettes' paler top, and an S-curve that deepens the hollows and lifts the
// veins.
constexpr double kLift = 0.75;
constexpr double kContrast = 3;
// The opening tunnel's window corners lie 130..135 pixels from the centre
// (its blur reaches the rows above the window) and read picture rows 90..95,
// the tile's first six, in every column the ring reads (5 and on).
constexpr int kCornerRows = 6;
constexpr int kRingFirstColumn = 5;
struct Vortex {
  double x, y, radius, turn;  // turn in radians at the centre
};
// Seven eddies of mixed size, turning either way by different amounts, at
// places that make no grid when the tile repeats.
constexpr std::array<Vortex, 7> kVortices{{{17, 23, 31, 3.4},
                                           {63, 61, 24, -2.6},
                                           {71, 9, 13, 4.2},
                                           {28, 71, 18, -4.8},
                                           {49, 34, 10, 2.0},
                                           {84, 41, 16, -1.5},
                                           {7, 50, 9, 3.0}}};

std::uint8_t& At(assets::PlaneBytes& plane, int x, int y) {
  return plane[static_cast<std::size_t>(y * kWidth + x)];
}

// Normalised elliptical radius of pixel (x, y) within a box: 0 at the centre,
// 1 on the ellipse that touches the box's sides.
double EllipseRadius(const Box& box, int x, int y) {
  const double dx = (x - box.left - (box.width - 1) / 2.0) / (box.width / 2.0);
  const double dy = (y - box.top - (box.height - 1) / 2.0) / (box.height / 2.0);
  return std::sqrt(dx * dx + dy * dy);
}

void DrawGlow(assets::PlaneBytes& plane) {
  for (int y = kGlow.top; y < kGlow.top + kGlow.height; ++y) {
    for (int x = kGlow.left; x < kGlow.left + kGlow.width; ++x) {
      const double r = EllipseRadius(kGlow, x, y);
      if (r >= 1) {
        continue;
      }
      // A white-hot core in a wide halo, with four faint rays.
      const double dx = x - kGlow.left - (kGlow.width - 1) / 2.0;
      const double dy = y - kGlow.top - (kGlow.height - 1) / 2.0;
      const double along_axes = std::pow(std::abs(std::cos(2 * std::atan2(dy, dx))), 30);
      const double halo = std::pow(1 - r * r, 2);
      const double core = std::exp(-r * r * 14);
      const double rays = along_axes * (1 - r) * (1 - r);
      const double value = 255 * std::min(1.0, 0.45 * halo + 0.75 * core + 0.35 * rays);
      At(plane, x, y) = static_cast<std::uint8_t>(std::lround(value));
    }
  }
}

void DrawDisc(const Box& box, assets::PlaneBytes& plane) {
  const double radius_px = std::min(box.width, box.height) / 2.0;
  for (int y = box.top; y < box.top + box.height; ++y) {
    for (int x = box.left; x < box.left + box.width; ++x) {
      const double r = EllipseRadius(box, x, y);
      if (r >= 1) {
        continue;
      }
      // Dim glass with a brighter ring inside the rim, fading at the very edge.
      const double body = 0.35 + 0.65 * std::pow(r, 6);
      const double edge = std::clamp((1 - r) * radius_px / 2.5, 0.0, 1.0);
      const double value = kDiscRim + (kDiscPeak - kDiscRim) * body * edge;
      At(plane, x, y) = static_cast<std::uint8_t>(std::lround(value));
    }
  }
}

// Shortest offset from a to b on the 90-pixel torus.
double Wrapped(double d) { return d - kTileSize * std::round(d / kTileSize); }

double Marble(double x, double y) {
  constexpr double period = kTileSize;
  constexpr double turn = 2 * std::numbers::pi / period;
  // The slow swing of light and shade, taken before the eddies so that it
  // stays one broad shape across the tile.
  const double swing = std::tanh(kSwingContrast * 0.5 *
                                 (std::sin(turn * x + 1.5 * TileFbm(x, y, period, {2, 3}, kMarbleSeed + 7)) +
                                  std::sin(turn * y + 1.5 * TileFbm(x, y, period, {2, 3}, kMarbleSeed + 8))));
  for (const Vortex& v : kVortices) {
    const double dx = Wrapped(x - v.x);
    const double dy = Wrapped(y - v.y);
    const double r = std::hypot(dx, dy);
    if (r < v.radius) {
      const double fall = 1 - r / v.radius;
      const double angle = v.turn * fall * fall;
      x = v.x + dx * std::cos(angle) - dy * std::sin(angle);
      y = v.y + dx * std::sin(angle) + dy * std::cos(angle);
    }
  }
  const double wx = x + kWarp * TileFbm(x, y, period, {3, 6}, kMarbleSeed + 1);
  const double wy = y + kWarp * TileFbm(x, y, period, {3, 6}, kMarbleSeed + 2);
  const double along = turn * (kAcross * wx - kDown * wy);
  const double band_phase = along + kBandBend * TileFbm(wx, wy, period, {3, 5}, kMarbleSeed + 3);
  const double vein_phase = along + kVeinBend * TileFbm(wx, wy, period, {2, 4}, kMarbleSeed + 5);
  const double bands = 0.5 + 0.5 * std::tanh(kBandEdge * std::sin(band_phase)) / std::tanh(kBandEdge);
  // A vein is flat on top with steep flanks, which the emboss light catches.
  const double t = std::clamp((std::abs(std::sin(vein_phase)) / kVeinHalf - kVeinTop) / (1 - kVeinTop), 0.0, 1.0);
  const double vein = 1 - t * t * (3 - 2 * t);
  return kSwingWeight * swing + kBandWeight * bands + kVeinWeight * vein;
}

using TileValues = std::array<double, kTileSize * kTileSize>;

// The tile lit from its right as if its values were heights: each pixel
// gains its slope toward the light, the steepest slopes saturating softly.
TileValues Embossed(const TileValues& height) {
  const auto at = [&](int x, int y) {
    return height[static_cast<std::size_t>((y + kTileSize) % kTileSize * kTileSize + (x + kTileSize) % kTileSize)];
  };
  TileValues lit{};
  for (int y = 0; y < kTileSize; ++y) {
    for (int x = 0; x < kTileSize; ++x) {
      const double slope = at(x + 1, y) - at(x - 1, y);
      lit[static_cast<std::size_t>(y * kTileSize + x)] =
          at(x, y) + kRelief * std::tanh(kReliefKnee * slope) / kReliefKnee;
    }
  }
  return lit;
}

void DrawTile(assets::PlaneBytes& plane) {
  TileValues marble{};
  for (int y = 0; y < kTileSize; ++y) {
    for (int x = 0; x < kTileSize; ++x) {
      double sum = 0;  // the mean of 4 x 4 samples
      for (int k = 0; k < 16; ++k) {
        sum += Marble(x + (k % 4 - 1.5) / 4, y + (k / 4 - 1.5) / 4);
      }
      marble[static_cast<std::size_t>(y * kTileSize + x)] = sum / 16;
    }
  }
  marble = Embossed(marble);
  // The darkest and the brightest half per cent clip to the range's ends,
  // and an S-curve deepens the hollows and lifts the veins.
  TileValues sorted = marble;
  std::sort(sorted.begin(), sorted.end());
  const double low = sorted[sorted.size() / 200];
  const double high = sorted[sorted.size() - 1 - sorted.size() / 200];
  std::array<std::uint8_t, kTileSize * kTileSize> tile{};
  for (std::size_t i = 0; i < tile.size(); ++i) {
    const double lifted = std::pow(std::clamp((marble[i] - low) / (high - low), 0.0, 1.0), kLift);
    const double m = 0.5 + 0.5 * std::tanh(kContrast * (lifted - 0.5)) /
                               std::tanh(kContrast / 2);
    tile[i] = static_cast<std::uint8_t>(std::lround(kTileLow + (kTileHigh - kTileLow) * m));
  }
  // The opening tunnel's window corners read the tile's first rows: the tile
  // is rolled up or down to put its darkest band there, which leaves the
  // tiled texture as it was, only shifted.
  int best_roll = 0;
  long best_sum = -1;
  for (int roll = 0; roll < kTileSize; ++roll) {
    long sum = 0;
    for (int y = 0; y < kCornerRows; ++y) {
      for (int x = kRingFirstColumn; x < kTileSize; ++x) sum += tile[static_cast<std::size_t>((y + roll) % kTileSize * kTileSize + x)];
    }
    if (best_sum < 0 || sum < best_sum) {
      best_sum = sum;
      best_roll = roll;
    }
  }
  for (int y = 0; y < kTileSize; ++y) {
    for (int x = 0; x < kTileSize; ++x) {
      At(plane, x, kTileTop + y) = tile[static_cast<std::size_t>((y + best_roll) % kTileSize * kTileSize + x)];
    }
  }
}

}  // namespace

assets::PlaneBytes BuildTexturePlane() {
  assets::PlaneBytes plane{};
  DrawGlow(plane);
  for (const Box& disc : kDiscs) {
    DrawDisc(disc, plane);
  }
  DrawTile(plane);
  return plane;
}

}  // namespace pictures
