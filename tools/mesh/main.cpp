// Writes the morph object's mesh files: corvaxil_mesh OUTPUT_FOLDER
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "generators/mesh_generator.h"

namespace {

// Writes beside the file and renames, so a failed write leaves no half file.
bool WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  // In the same folder as the target, so the rename never has to cross file systems.
  const std::filesystem::path partial = path.string() + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      // The overload with an error code does not throw, so a failed removal still ends in the
      // plain false below.
      std::error_code ignored;
      std::filesystem::remove(partial, ignored);
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(partial, path, error);
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: corvaxil_mesh OUTPUT_FOLDER\n", stderr);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  mesh::Mesh shell;
  try {
    // Built before any file is opened, so a refused knot leaves the folder untouched.
    shell = mesh::BuildMesh();
  } catch (const std::invalid_argument& error) {
    std::fprintf(stderr, "corvaxil_mesh: %s\n", error.what());
    return 1;
  }
  // All the bytes are ready before the first write.
  const std::pair<const char*, std::vector<std::uint8_t>> files[] = {
      {"mesh_faces.bin", mesh::FaceBytes(shell)},
      {"mesh_vertices.bin", mesh::WordBytes(shell.vertices)},
      {"morph_target.bin", mesh::WordBytes(shell.target)},
  };
  // Stops at the first file that fails; those already renamed stay, so the folder may then hold
  // new files beside old ones.
  for (const auto& [name, bytes] : files) {
    if (!WriteFile(folder / name, bytes)) {
      std::fprintf(stderr, "corvaxil_mesh: cannot write '%s'\n", (folder / name).c_str());
      return 1;
    }
  }
  return 0;
}
