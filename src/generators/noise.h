// Seeded randomness for the pictures: a small generator of our own, so the
// same seed gives the same bytes on every machine, and gradient noise that
// repeats with a whole period for textures that tile.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace pictures {

class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next();
  double Uniform();  // [0, 1)

 private:
  std::uint64_t state_;
};

// Mixes a few numbers into one well-spread 64-bit value.
std::uint64_t Hash(std::uint64_t a, std::uint64_t b, std::uint64_t c);

// Gradient noise, roughly -1..1, repeating every `period` pixels in x and y,
// with `cells` lattice cells per period.
double TileNoise(double x, double y, double period, int cells, std::uint64_t seed);

// Octaves of TileNoise, each given by its cell count, amplitude halving.
double TileFbm(double x, double y, double period, std::initializer_list<int> cells,
               std::uint64_t seed);

}  // namespace pictures
