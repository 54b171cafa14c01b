// Files written whole or not at all.
#include <gtest/gtest.h>

#include <cstdlib>

#include "output/output_file.h"
#include "support/scratch.h"

namespace {

using host_tests::ScratchFolder;

// Follows one file that is dropped and one that is committed, and looks at what the folder holds
// after each.
TEST(OutputFile, NothingIsLeftWithoutCommitAndTheExtensionCanBeKept) {
  ScratchFolder folder;
  {
    output::OutputFile dropped(folder / "dropped.mkv", true);
    ASSERT_TRUE(dropped.ok());
    // With true as second argument the temporary name still ends in .mkv.
    EXPECT_EQ(dropped.temporary_path().substr(dropped.temporary_path().size() - 4), ".mkv");
    EXPECT_NE(dropped.temporary_path(), folder / "dropped.mkv");
    ASSERT_TRUE(dropped.Write("half", 4));
  }
  // The block's end destroyed the uncommitted file, and its four written bytes went with it.
  EXPECT_TRUE(folder.Names().empty());
  output::OutputFile kept(folder / "kept.txt");
  ASSERT_TRUE(kept.Write("whole", 5));
  ASSERT_TRUE(kept.Commit());
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"kept.txt"});
  EXPECT_EQ(host_tests::ReadFile(folder / "kept.txt"), "whole");
  EXPECT_FALSE(output::OutputFile(folder / "no-such-folder/x.txt").ok());
}

// A second run over the same path replaces the first's file (std::rename
// does not, on Windows), and what is written before a commit stays out of
// sight under the name: a failed run leaves the old file as it was.
TEST(OutputFile, ACommitReplacesTheFileAndAnUnfinishedOneLeavesItAsItWas) {
  ScratchFolder folder;
  for (const std::string text : {"first", "second"}) {
    output::OutputFile file(folder / "out.txt");
    ASSERT_TRUE(file.Write(text.data(), text.size()));
    ASSERT_TRUE(file.Commit()) << file.problem();
    EXPECT_EQ(host_tests::ReadFile(folder / "out.txt"), text);
  }
  {
    output::OutputFile unfinished(folder / "out.txt");
    ASSERT_TRUE(unfinished.Write("third", 5));
    ASSERT_TRUE(unfinished.Complete());
  }
  EXPECT_EQ(host_tests::ReadFile(folder / "out.txt"), "second");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.txt"});
}

// A line-buffered file shows each line as soon as it is written, by the
// file's own flush on every system (the Windows C runtime takes _IOLBF for
// full buffering).
TEST(OutputFile, ALineBufferedFileShowsEachLineAtOnce) {
#ifdef _WIN32
  GTEST_SKIP() << "a temporary file set for deletion can't be opened by another handle on Windows";
#endif
  ScratchFolder folder;
  output::OutputFile file(folder / "trace.txt");
  file.LineBuffered();
  const std::string line = "1\tpos\t0000\n";
  ASSERT_TRUE(file.Write(line.data(), line.size()));
  EXPECT_EQ(host_tests::ReadFile(file.temporary_path()), line);
  ASSERT_TRUE(file.Write("2\tquit", 6));
  EXPECT_EQ(host_tests::ReadFile(file.temporary_path()), line);
}

#ifdef _WIN32
// A program killed before its commit leaves no temporary file (on POSIX
// its name, .partXXXXXX, says what it is).
TEST(OutputFile, AKilledProgramLeavesNoTemporaryFile) {
  ScratchFolder folder;
  const std::string command = "\"\"" KILLED_WRITER "\" \"" + (folder / "out.txt") + "\"\"";
  EXPECT_EQ(std::system(command.c_str()), 9);
  EXPECT_TRUE(folder.Names().empty());
}
#endif

}  // namespace
