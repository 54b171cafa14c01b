// corvaxil_make_pictures OUTPUT_DIR: writes the pictures and palettes that
// the show embeds (plane_a.bin, plane_b.bin, plane_f.bin and the .pal files).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "pictures.h"

namespace {

// Each file is written beside its final name and then renamed over it, so a
// failure never leaves a half-written file.
void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::path temporary = path;
  temporary += ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      throw std::runtime_error("cannot write " + temporary.string());
    }
  }
  std::filesystem::rename(temporary, path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: corvaxil_make_pictures OUTPUT_DIR\n");
    return 2;
  }
  try {
    const std::filesystem::path directory = argv[1];
    if (!std::filesystem::is_directory(directory)) {
      throw std::runtime_error("no such directory: " + directory.string());
    }
    for (const pictures::DataFile& file : pictures::MakePictures(pictures::DefaultSources())) {
      WriteFile(directory / file.name, file.bytes);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corvaxil_make_pictures: %s\n", e.what());
    return 1;
  }
  return 0;
}
