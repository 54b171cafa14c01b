// The morph object's mesh: a trefoil knot of round tube. The scene only
// ever shows it from the front (every normal faces the viewer), so the mesh
// is the half of the tube that faces the viewer, swept along the knot in
// rows that run round it, and each strand passes over the next and under
// the one after as a knot does. Its morph target is the same knot drawn in
// a thin wire: the tube narrows to half its width, the holes open and the
// light turns a little way round the wire.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace mesh {

inline constexpr int kVertexCount = 470;
inline constexpr int kFaceCount = 790;

// Every normal is this long, so the rotated normal, halved, reads the
// reflection map at most 75 texels from its centre however the scene turns it.
inline constexpr double kNormalLength = 150;

struct KnotParameters {
  // Lengths in model units (the screen shows about 1.75 pixels a unit), in
  // the plane the viewer sees once the scene has turned the knot to face the
  // screen: a to the right, b upward, height toward the viewer.
  double loop_radius = 30;      // the middle line's mean distance from the centre
  double lobe_reach = 13;       // how far it swings out to the lobes and in between them
  double crossing_height = 6;   // a strand's height over the knot's plane where it crosses over
  double tube_radius = 10.5;
  double lit_climb = 0.7;       // the share of the strands' climb that tilts their normals
  double widening = 1.2;        // a to b, the screen's pixel aspect
  double tube_sweep = 77;       // degrees of the tube either side of its top
  double back = 6;              // how far the knot's plane sits behind the model's origin
  // More vertices where the knot bends and where it climbs: a row's
  // vertices are spaced by the middle line's length, plus these times its
  // turn in radians and its climb in units.
  double bend_weight = 20;
  double climb_weight = 1.5;
  // The morph target's wire, and how far its light turns round it, in degrees.
  double target_tube_radius = 5;
  double target_roll = 25;
  // Vertices per row, from one edge of the tube over its top to the other.
  // A closed band of 790 triangles over 470 vertices has 150 on its edges.
  // The two strips along each side, where the flanks read the horizon, join
  // rows of one size, so their diagonals all lean alike and the horizon runs
  // smooth; the rows of other sizes meet over the tube's top, in the smooth sky.
  std::vector<int> row_sizes = {75, 75, 85, 85, 75, 75};
};

// Six arrays of 470: x, y, z, nx, ny, nz.
using VertexWords = std::array<std::int16_t, 6 * kVertexCount>;

struct Mesh {
  std::vector<std::uint16_t> faces;  // three vertex numbers a face
  VertexWords vertices;
  VertexWords target;
};

// Throws std::invalid_argument if the rows do not give the show's 470
// vertices and 790 faces, if crossing strands come too near each other for
// the depth test to tell them apart, or if a vertex breaks the forms the
// scene relies on: positions within -67..64, normals facing the viewer (y
// at most -28), the target within 9 units of each position and 150 of each
// normal, and the reflection map read inside its disc at every angle of the
// scene's rocking and every step of the morph.
Mesh BuildMesh(const KnotParameters& parameters = {});

// The same mesh without the checks of its forms (only its counts are
// checked), for a program that makes the committed mesh at start: its test
// holds what it makes to the committed files, which passed them.
Mesh MakeMesh(const KnotParameters& parameters = {});

// The committed file forms, little-endian.
std::vector<std::uint8_t> FaceBytes(const Mesh& mesh);
std::vector<std::uint8_t> WordBytes(const VertexWords& words);

}  // namespace mesh
