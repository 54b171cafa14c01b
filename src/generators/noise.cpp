/*
 * Derives repeatable numbers from integer seeds and builds tiling gradient noise on them.
 * TileNoise finds the lattice cell round a point and blends the pull of its four corners; TileFbm
 * sums such layers. Corner hashes the wrapped lattice indices with the seed and gets the gradient
 * through a per-thread cache, which saves time without changing results.
 */
#include "generators/noise.h"

#include <array>
#include <cmath>
#include <numbers>

namespace pictures {

std::uint64_t Rng::Next() {
  // splitmix64
  state_ += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, so the largest result is 1 - 2^-53.
double Rng::Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

std::uint64_t Hash(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
  Rng rng(a * 0x9E3779B97F4A7C15ull ^ b * 0xC2B2AE3D27D4EB4Full ^ c * 0x165667B19E3779F9ull);
  return rng.Next();
}

namespace {

double Fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

// A lattice point's gradient, from the hash of the point. A texture asks
// for the same few dozen points millions of times, so each one's cosine and
// sine are kept once worked out (the same values, only not worked out again).
struct Gradient {
  std::uint64_t hash = 0;
  double x = 0, y = 0;
  bool known = false;
};

const Gradient& GradientOf(std::uint64_t hash) {
  thread_local std::array<Gradient, 1024> known;
  Gradient& slot = known[hash % known.size()];
  // Hashes that share a slot overwrite each other. The flag keeps a hash of 0 from matching an
  // unfilled slot.
  if (!slot.known || slot.hash != hash) {
    const double angle = 2 * std::numbers::pi * static_cast<double>(hash >> 11) * 0x1.0p-53;
    slot = {hash, std::cos(angle), std::sin(angle), true};
  }
  return slot;
}

double Corner(int i, int j, int cells, std::uint64_t seed, double dx, double dy) {
  // A C++ remainder keeps the sign, hence the second step: with 8 cells, -1 becomes 7 and 8
  // becomes 0.
  const auto wrap = [cells](int k) { return static_cast<std::uint64_t>(((k % cells) + cells) % cells); };
  const Gradient& gradient = GradientOf(Hash(wrap(i), wrap(j), seed));
  return gradient.x * dx + gradient.y * dy;
}

}  // namespace

double TileNoise(double x, double y, double period, int cells, std::uint64_t seed) {
  const double fx = x * cells / period;
  const double fy = y * cells / period;
  const double x0 = std::floor(fx);
  const double y0 = std::floor(fy);
  const int i = static_cast<int>(x0);
  const int j = static_cast<int>(y0);
  const double dx = fx - x0;
  const double dy = fy - y0;
  const double u = Fade(dx);
  const double v = Fade(dy);
  const double top = std::lerp(Corner(i, j, cells, seed, dx, dy),
                               Corner(i + 1, j, cells, seed, dx - 1, dy), u);
  const double bottom = std::lerp(Corner(i, j + 1, cells, seed, dx, dy - 1),
                                  Corner(i + 1, j + 1, cells, seed, dx - 1, dy - 1), u);
  // Unit gradients peak at sqrt(1/2) in a cell's middle, which this scales to 1.
  return std::lerp(top, bottom, v) * std::numbers::sqrt2;
}

double TileFbm(double x, double y, double period, std::initializer_list<int> cells,
               std::uint64_t seed) {
  double sum = 0;
  double amplitude = 1;
  std::uint64_t octave = 0;
  for (const int c : cells) {
    // Hashing in the octave number keeps two octaves of equal cell count from repeating one
    // pattern.
    sum += amplitude * TileNoise(x, y, period, c, Hash(seed, octave++, 0x51));
    amplitude *= 0.5;
  }
  return sum;
}

}  // namespace pictures
