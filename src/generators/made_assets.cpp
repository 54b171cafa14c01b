// assets/assets.h for the program that carries only what no generator here
// makes small: the glyph plane (from the font's outlines), the group's name
// in the texture plane, the palettes, and of the module all but its samples
// (its header, orders, instruments' headers and patterns: the composer's
// reader of a whole score outweighs them). The texture and dome pictures,
// the mesh and the module's samples, rendered from the score's instruments,
// are made by the generators' own code, byte for byte what data/ holds.
#include "generators/made_assets.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "assets/assets.h"
#include "assets/embedded.h"
#include "generators/dome_picture.h"
#include "generators/s3m_writer.h"
#include "generators/score.h"
#include "generators/synth.h"
#include "generators/mesh_generator.h"
#include "generators/texture_picture.h"

CORVAXIL_EMBEDDED(plane_a)
CORVAXIL_EMBEDDED(texture_name)
CORVAXIL_EMBEDDED(violet_pal)
CORVAXIL_EMBEDDED(amber_pal)
CORVAXIL_EMBEDDED(emboss_pal)
CORVAXIL_EMBEDDED(object_pal)
CORVAXIL_EMBEDDED(module_head)
CORVAXIL_EMBEDDED(song_instruments)

namespace assets {
namespace {

// A carried blob copied into its array; the build gives each its exact size.
template <typename Array>
Array Carried(const std::uint8_t* begin, const std::uint8_t* end) {
  Array out{};
  std::memcpy(out.data(), begin, std::min<std::size_t>(static_cast<std::size_t>(end - begin), sizeof out));
  return out;
}
#define CARRIED(type, name) Carried<type>(corvaxil_##name, corvaxil_##name##_end)

constexpr int kPlaneWidth = 320;
using ModuleBytes = std::array<std::uint8_t, kModuleArea>;

template <typename Array, typename Values>
Array Copied(const Values& values) {
  Array out{};
  std::copy_n(values.begin(), std::min(values.size(), out.size()), out.begin());
  return out;
}

const mesh::Mesh& Shell() {
  static const mesh::Mesh shell = mesh::MakeMesh();
  return shell;
}

}  // namespace

const PlaneBytes& PlaneAStart() {
  static const auto data = CARRIED(PlaneBytes, plane_a);
  return data;
}
const PlaneBytes& PlaneBStart() {
  static const PlaneBytes data = [] {
    PlaneBytes plane = pictures::BuildTexturePlane();
    const std::uint8_t* row = corvaxil_texture_name;
    for (int y = pictures::kNameTop; y < pictures::kNameTop + pictures::kNameHeight; ++y) {
      std::memcpy(&plane[static_cast<std::size_t>(y * kPlaneWidth + pictures::kNameLeft)], row, pictures::kNameWidth);
      row += pictures::kNameWidth;
    }
    return plane;
  }();
  return data;
}
const PlaneBytes& PlaneFStart() {
  static const PlaneBytes data = pictures::BuildDomePlane();
  return data;
}
const PaletteBytes& VioletPalette() {
  static const auto data = CARRIED(PaletteBytes, violet_pal);
  return data;
}
const PaletteBytes& AmberPalette() {
  static const auto data = CARRIED(PaletteBytes, amber_pal);
  return data;
}
const PaletteBytes& EmbossPalette() {
  static const auto data = CARRIED(PaletteBytes, emboss_pal);
  return data;
}
const PaletteBytes& ObjectPalette() {
  static const auto data = CARRIED(PaletteBytes, object_pal);
  return data;
}
// The samples lie after the carried bytes, as the composer lays them out.
const ModuleBytes& MusicModule() {
  static const auto data = [] {
    auto module = CARRIED(ModuleBytes, module_head);
    const std::string_view text(reinterpret_cast<const char*>(corvaxil_song_instruments),
                                static_cast<std::size_t>(corvaxil_song_instruments_end - corvaxil_song_instruments));
    std::vector<std::vector<std::uint8_t>> samples;
    for (const auto& instrument : composer::ParseInstruments(text, "song.score")) {
      samples.push_back(composer::RenderInstrument(instrument));
    }
    const std::vector<std::size_t> offsets = composer::SampleOffsets(samples);
    const auto first = module.begin() + (corvaxil_module_head_end - corvaxil_module_head);
    auto at = first;
    for (std::size_t i = 0; i < samples.size(); ++i) {
      // Samples past the module's area are a build fault: it stops here.
      if (offsets[i] + samples[i].size() > static_cast<std::size_t>(module.end() - first)) std::abort();
      at = std::fill_n(at, first + static_cast<std::ptrdiff_t>(offsets[i]) - at, composer::kSilence);
      at = std::copy(samples[i].begin(), samples[i].end(), at);
    }
    return module;
  }();
  return data;
}
const std::array<std::uint16_t, 3 * kFaceCount>& MeshFaces() {
  static const auto data = Copied<std::array<std::uint16_t, 3 * kFaceCount>>(Shell().faces);
  return data;
}
const std::array<std::int16_t, kMeshWords>& MeshVertices() { return Shell().vertices; }
const std::array<std::int16_t, kMeshWords>& MorphTarget() { return Shell().target; }

void MakeAll() {
  PlaneAStart();
  PlaneBStart();
  PlaneFStart();
  VioletPalette();
  AmberPalette();
  EmbossPalette();
  ObjectPalette();
  MusicModule();
  MeshFaces();
  MeshVertices();
  MorphTarget();
}

}  // namespace assets
