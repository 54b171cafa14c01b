// The golden show: a committed reference of whole headless runs of the
// program. Each run is kept as its trace's pos, enter, quit and end lines,
// a summary of every scene's and phase's frames (their count, the first and
// last frame's CRC and a CRC-32 over all their frame lines) and the CRC-32
// of the whole WAV file.
#pragma once

#include <string>
#include <vector>

namespace quality {

struct GoldenRun {
  std::string file;                // under tests/program/golden
  std::vector<std::string> extra;  // options after --headless --port 1
};

// The plain show, and one that Esc ends in the first light tunnel run.
extern const std::vector<GoldenRun> kGoldenRuns;

inline const std::string kGoldenFolder = std::string(CORVAXIL_SOURCE_DIR) + "/tests/program/golden";

struct GoldenText {
  bool ok = false;   // the run ended with status 0
  std::string text;  // the reference, or what went wrong
};

// Runs program as run says, in folder (which must exist), and gives the
// reference text.
GoldenText MakeGolden(const std::string& program, const GoldenRun& run, const std::string& folder);

// The lines of expected missing from actual and those of actual not in
// expected, in order, at most limit of each; empty when the two are equal.
std::string GoldenDifference(const std::string& expected, const std::string& actual, std::size_t limit = 20);

}  // namespace quality
