// Files written whole or not at all.
#include <gtest/gtest.h>

#include "output/output_file.h"
#include "support/scratch.h"

namespace {

using host_tests::ScratchFolder;

TEST(OutputFile, NothingIsLeftWithoutCommitAndTheExtensionCanBeKept) {
  ScratchFolder folder;
  {
    output::OutputFile dropped(folder / "dropped.mkv", true);
    ASSERT_TRUE(dropped.ok());
    EXPECT_EQ(dropped.temporary_path().substr(dropped.temporary_path().size() - 4), ".mkv");
    EXPECT_NE(dropped.temporary_path(), folder / "dropped.mkv");
    ASSERT_TRUE(dropped.Write("half", 4));
  }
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

}  // namespace
