// Writes the golden show's references from the built program:
//   golden_write PROGRAM FOLDER
// Run through `ninja -C build golden` when the pictures or the song change
// on purpose.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "golden_show.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: golden_write PROGRAM FOLDER\n", stderr);
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path work = fs::temp_directory_path() / ("corvaxil-golden-" + std::to_string(getpid()));
  int status = 0;
  for (const quality::GoldenRun& run : quality::kGoldenRuns) {
    fs::create_directories(work);
    const quality::GoldenText golden = quality::MakeGolden(argv[1], run, work);
    fs::remove_all(work);
    if (!golden.ok) {
      std::fprintf(stderr, "golden_write: %s: %s\n", run.file.c_str(), golden.text.c_str());
      status = 1;
      continue;
    }
    const fs::path target = fs::path(argv[2]) / run.file;
    const fs::path partial = target.string() + ".partial";
    std::ofstream(partial, std::ios::binary) << golden.text;
    fs::rename(partial, target);
    std::printf("wrote %s\n", target.c_str());
  }
  return status;
}
