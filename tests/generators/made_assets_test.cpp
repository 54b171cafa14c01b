// What the program that carries no data/ makes at start: every asset is the
// committed file, byte for byte, so the two programs show and play the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "generators/made_assets.h"

namespace {

std::vector<std::uint8_t> ReadData(const std::string& name) {
  std::ifstream file(std::string(CORVAXIL_SOURCE_DIR) + "/data/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

template <typename Array>
std::vector<std::uint8_t> Bytes(const Array& array, std::size_t size = sizeof(Array)) {
  std::vector<std::uint8_t> bytes(size);
  std::memcpy(bytes.data(), array.data(), size);
  return bytes;
}

TEST(MadeAssets, EveryAssetIsTheCommittedFile) {
  assets::MakeAll();
  const std::vector<std::uint8_t> module = ReadData("music.s3m");
  const struct {
    const char* name;
    std::vector<std::uint8_t> made;
  } cases[] = {
      {"plane_a.bin", Bytes(assets::PlaneAStart())},
      {"plane_b.bin", Bytes(assets::PlaneBStart())},
      {"plane_f.bin", Bytes(assets::PlaneFStart())},
      {"violet.pal", Bytes(assets::VioletPalette())},
      {"amber.pal", Bytes(assets::AmberPalette())},
      {"emboss.pal", Bytes(assets::EmbossPalette())},
      {"object.pal", Bytes(assets::ObjectPalette())},
      {"music.s3m", Bytes(assets::MusicModule(), module.size())},
      {"mesh_faces.bin", Bytes(assets::MeshFaces())},
      {"mesh_vertices.bin", Bytes(assets::MeshVertices())},
      {"morph_target.bin", Bytes(assets::MorphTarget())},
  };
  for (const auto& [name, made] : cases) {
    const std::vector<std::uint8_t> committed = ReadData(name);
    ASSERT_FALSE(committed.empty()) << name;
    EXPECT_TRUE(made == committed) << name << " as made at start differs from data/" << name;
  }
  // The module's area past the file stays 0, as the carried one does.
  const auto& area = assets::MusicModule();
  EXPECT_TRUE(std::all_of(area.begin() + static_cast<long>(module.size()), area.end(), [](auto b) { return b == 0; }));
}

}  // namespace
