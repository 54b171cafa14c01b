// The committed mesh files: their form, that the generator makes them, and
// that the scene reads the reflection map only inside its disc.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>

#include "app/show.h"
#include "assets/assets.h"
#include "gfx/planes.h"
#include "gfx/sine.h"
#include "generators/mesh_generator.h"
#include "scenes/morph_object.h"

namespace {

// Checks the mesh data from three sides: the generator against the committed files, the loaded
// arrays against their allowed ranges, and the scene's transform on every vertex and face as it
// moves. The first tests call BuildMesh and compare bytes or refusals. The others read the arrays
// through assets, where a vertex is a number below kN that picks one word from each of six arrays.
// The last test drives the scene's global state, so it sets all of it up itself before the first
// frame.
constexpr int kN = assets::kVertexCount;

std::vector<std::uint8_t> ReadFile(const std::string& name) {
  std::ifstream in(std::string(CORVAXIL_SOURCE_DIR) + "/data/" + name, std::ios::binary);
  // A missing file reads as empty, so it shows up as a failed comparison.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(MeshFiles, GeneratorReproducesTheCommittedFiles) {
  const mesh::Mesh shell = mesh::BuildMesh();
  EXPECT_EQ(mesh::FaceBytes(shell), ReadFile("mesh_faces.bin"));
  EXPECT_EQ(mesh::WordBytes(shell.vertices), ReadFile("mesh_vertices.bin"));
  EXPECT_EQ(mesh::WordBytes(shell.target), ReadFile("morph_target.bin"));
}

// Each knot is refused for its own fault, named in the message.
TEST(MeshFiles, GeneratorRefusesKnotsTheSceneCannotShow) {
  // Each change is made to a fresh set of default parameters, so faults do not add up. One message
  // may be reached through different fields, as the two "strands cross only" cases show.
  const struct {
    const char* fault;
    void (*change)(mesh::KnotParameters&);
  } cases[] = {
      {"the rows give", [](mesh::KnotParameters& p) { p.row_sizes[2] += 1; }},
      {"strands cross only", [](mesh::KnotParameters& p) { p.crossing_height = 4; }},
      {"strands cross only", [](mesh::KnotParameters& p) { p.target_tube_radius = 13; }},
      {"normal y above -28", [](mesh::KnotParameters& p) {
         p.tube_sweep = 84;
         p.crossing_height = 8;
       }},
      {"moves", [](mesh::KnotParameters& p) { p.target_tube_radius = 2; }},
  };
  for (const auto& c : cases) {
    mesh::KnotParameters parameters;
    c.change(parameters);
    // Stays as it is when BuildMesh accepts the knot, and then holds none of the expected texts,
    // so the check below fails.
    std::string message = "nothing";
    try {
      mesh::BuildMesh(parameters);
    } catch (const std::invalid_argument& refusal) {
      message = refusal.what();
    }
    EXPECT_NE(message.find(c.fault), std::string::npos) << "expected \"" << c.fault << "\", got: " << message;
  }
}

TEST(MeshFiles, FacesUseEveryVertexAndNoFaceIsDegenerate) {
  const auto& faces = assets::MeshFaces();
  std::set<int> used;
  for (std::size_t f = 0; f < faces.size(); f += 3) {
    const int a = faces[f], b = faces[f + 1], c = faces[f + 2];
    // Must hold before the count below means anything: kN different numbers, all below kN, can
    // only be every vertex once.
    ASSERT_TRUE(a < kN && b < kN && c < kN) << "face " << f / 3;
    EXPECT_TRUE(a != b && b != c && a != c) << "face " << f / 3;
    used.insert({a, b, c});
  }
  EXPECT_EQ(used.size(), static_cast<std::size_t>(kN));
}

void ExpectVertexForm(const std::array<std::int16_t, assets::kMeshWords>& words, const char* name) {
  // The words lie array after array, not vertex by vertex: arrays 0 to 2 are the positions and 3
  // to 5 the normals. The normal y of vertex k is word 4 * kN + k.
  const auto at = [&](int array, int k) { return static_cast<int>(words[static_cast<std::size_t>(array * kN + k)]); };
  for (int k = 0; k < kN; ++k) {
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_TRUE(at(axis, k) >= -67 && at(axis, k) <= 64) << name << " position " << axis << " of " << k;
      EXPECT_TRUE(at(3 + axis, k) >= -200 && at(3 + axis, k) <= 200) << name << " normal " << axis << " of " << k;
    }
    // With the range above, this keeps normal y within -200 to -28, so it is never zero or
    // positive.
    EXPECT_LE(at(4, k), -28) << name << " normal y of " << k;
    const double length = std::hypot(at(3, k), at(4, k), at(5, k));
    EXPECT_TRUE(length >= 144 && length <= 249) << name << " normal length " << length << " of " << k;
  }
}

TEST(MeshFiles, VerticesAndTargetKeepTheirRanges) {
  ExpectVertexForm(assets::MeshVertices(), "mesh");
  ExpectVertexForm(assets::MorphTarget(), "target");
  const auto& mesh = assets::MeshVertices();
  const auto& target = assets::MorphTarget();
  for (std::size_t i = 0; i < mesh.size(); ++i) {
    // The first 3 * kN words are positions and may move by 9 at most; the rest are normals and may
    // change by up to 150.
    const int limit = i < 3 * kN ? 9 : 150;
    EXPECT_LE(std::abs(target[i] - mesh[i]), limit) << "word " << i;
  }
}

// The scene's own transform over 576 frames, where every rocking angle (a
// 72-frame period) meets every morph step (a 64-frame cycle): each vertex
// reads a texel of the disc, never the black outside, and every face's
// depth byte is non-zero.
TEST(MeshFiles, EveryNormalReadsTheReflectionMapInsideItsDisc) {
  // Starts from a known state, as the scene works on globals that another test in this process may
  // have changed.
  app::ResetShowState();
  gfx::BuildSineTable();
  gfx::PlaneF = assets::PlaneFStart();
  gfx::MirrorLowerHalf();
  scenes::SetRockingAngles();
  scenes::MorphInit();
  scenes::MorphStep(0);
  const auto& faces = assets::MeshFaces();
  // 576 is the least common multiple of the two periods, 8 x 72 and 9 x 64, so more frames would
  // only repeat pairs already seen.
  for (int frame = 0; frame < 576; ++frame) {
    scenes::TransformVertices();
    for (int k = 0; k < kN; ++k) {
      const int tu = scenes::Transformed.tu[k], tv = scenes::Transformed.tv[k];
      // Guards the index below, which is at most 199 * 320 + 319 = 63999.
      ASSERT_TRUE(tu >= 0 && tu < 320 && tv >= 0 && tv < 200) << "frame " << frame << ", vertex " << k;
      ASSERT_NE(gfx::PlaneF[static_cast<std::size_t>(tv * 320 + tu)], 0) << "frame " << frame << ", vertex " << k;
    }
    for (std::size_t f = 0; f < faces.size(); f += 3) {
      ASSERT_NE(scenes::FaceDepth(faces[f], faces[f + 1], faces[f + 2]), 0) << "frame " << frame << ", face " << f / 3;
    }
    // Motion advances after the checks, so frame 0 tests the pose the setup left.
    scenes::MorphSchedule();
    scenes::AdvanceMotion();
  }
}

}  // namespace
