/*
 * Rebuilds the sine table from a reset and checks its zeros, its peaks and entries beside them, at
 * two entries to the degree.
 */
#include <gtest/gtest.h>

#include "gfx/planes.h"
#include "gfx/sine.h"
#include "support/show_harness.h"

namespace {

TEST(SineTable, BuiltTableMatchesKnownEntries) {
  gfx::ResetSineTable();
  gfx::BuildSineTable();
  const std::pair<int, int> expected[] = {{0, 0},      {180, 32767}, {181, 32766}, {360, 0},
                                          {361, -285}, {540, -32767}, {719, -285}};
  for (auto [index, value] : expected) EXPECT_EQ(gfx::SineTable[index], value) << index;
}

}  // namespace
