// Independent players load the committed module cleanly and agree on its
// shape and length. Skipped where the players are not installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The macro has to expand to a string literal, since it is joined to the rest of the path at
// compile time.
const std::string kModule = CORVAXIL_SOURCE_DIR "/data/music.s3m";

bool Installed(const std::string& program) {
  // The shell's exit status is 0 when it finds the program, and the redirections keep its answer
  // out of the test log.
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Output(const std::string& command) {
  std::string text;
  // The pipe carries standard output alone, so standard error is merged into it and a player's
  // complaints reach the searches too.
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return text;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
  // The exit status is dropped: a player that fails shows up as text without the expected lines.
  pclose(pipe);
  return text;
}

TEST(SongPlayers, OpenMptLoadsItWithoutWarnings) {
  if (!Installed("openmpt123")) GTEST_SKIP() << "openmpt123 is not installed";
  std::string info = Output("openmpt123 --info '" + kModule + "'");
  EXPECT_EQ(info.find("Warnings"), std::string::npos) << info;
  EXPECT_NE(info.find("Type.......: s3m (Scream Tracker 3)"), std::string::npos) << info;
  EXPECT_NE(info.find("Tracker....: Scream Tracker 3.20"), std::string::npos) << info;
  // 188.64 s over 1,572 rows is 0.12 s a row.
  EXPECT_NE(info.find("Duration...: 03:08.640"), std::string::npos) << info;  // 1,572 rows
  // The newline closes the number, so 100 channels would not match.
  EXPECT_NE(info.find("Channels...: 10\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Orders.....: 25\n"), std::string::npos) << info;  // without the end marker
  EXPECT_NE(info.find("Patterns...: 9\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Samples....: 15\n"), std::string::npos) << info;
}

TEST(SongPlayers, XmpLoadsIt) {
  if (!Installed("xmp")) GTEST_SKIP() << "xmp is not installed";
  std::string info = Output("xmp --load-only '" + kModule + "'");
  EXPECT_NE(info.find("Module type  : Scream Tracker 3.20 S3M"), std::string::npos) << info;
  // One more than the 25 orders the other player counts without the end marker.
  EXPECT_NE(info.find("Module length: 26 patterns"), std::string::npos) << info;
  EXPECT_NE(info.find("Channels     : 10"), std::string::npos) << info;
  EXPECT_NE(info.find("Duration     : 3min09s"), std::string::npos) << info;
}

}  // namespace
