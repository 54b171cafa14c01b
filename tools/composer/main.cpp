// corvaxil_composer SCORE OUTPUT: renders the score's instruments and writes
// the song as an S3M module. Any mistake stops it with one message and
// leaves OUTPUT as it was.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "generators/compose.h"
#include "generators/score.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw composer::ScoreError("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Writes beside the target and renames, so a failed write leaves no half file.
void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::remove(temporary.c_str());
      throw composer::ScoreError("cannot write " + path);
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::remove(temporary.c_str());
    throw composer::ScoreError("cannot write " + path + ": " + error.message());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: corvaxil_composer SCORE OUTPUT.s3m\n";
    return 2;
  }
  const std::string score = argv[1];
  try {
    WriteFile(argv[2], composer::ComposeModule(ReadFile(score), score));
  } catch (const composer::ScoreError& e) {
    std::cerr << "corvaxil_composer: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
