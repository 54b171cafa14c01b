// The committed module against the facts the show relies on.
#include <gtest/gtest.h>

#include <set>

#include "support/s3m_reader.h"

namespace song_test {
namespace {

constexpr int kChannels = 10;
constexpr int kBreakEntry = 14;
constexpr int kDelayEntry = 0;

TEST(SongModule, HeaderOrdersAndChannels) {
  const Module& m = CommittedModule();
  EXPECT_EQ(m.fileType, 16);
  EXPECT_EQ(m.trackerVersion, 0x1320);
  EXPECT_EQ(m.sampleFormat, 2);
  EXPECT_EQ(m.speed, 6);
  EXPECT_EQ(m.tempo, 125);
  ASSERT_EQ(m.orders.size(), 26u);
  EXPECT_EQ(m.orders.back(), 255);
  for (std::size_t k = 0; k + 1 < m.orders.size(); ++k) {
    EXPECT_LT(m.orders[k], 9) << "order entry " << k;
  }
  EXPECT_EQ(m.samples.size(), 15u);
  EXPECT_EQ(m.patterns.size(), 9u);
  // The player pans even voices left and odd ones right; the module says the same.
  for (int c = 0; c < 32; ++c) {
    if (c >= kChannels) {
      EXPECT_EQ(m.channels[c], 255) << "channel " << c;
    } else if (c % 2 == 0) {
      EXPECT_LT(m.channels[c], 8) << "channel " << c;
    } else {
      EXPECT_GE(m.channels[c], 8) << "channel " << c;
      EXPECT_LT(m.channels[c], 16) << "channel " << c;
    }
  }
}

TEST(SongModule, SamplesFitTheCardAndTheArea) {
  const Module& m = CommittedModule();
  long total = 0, data_end = 0;
  for (std::size_t i = 0; i < m.samples.size(); ++i) {
    const Sample& s = m.samples[i];
    SCOPED_TRACE("instrument " + std::to_string(i + 1));
    EXPECT_EQ(s.type, 1);
    EXPECT_GT(s.length, 0);
    EXPECT_LT(s.offset + s.length, 65536);  // the player reads offsets modulo 64 KB
    EXPECT_NE(s.c2spd, 0);
    EXPECT_LT(s.c2spd, 65536);              // only the low word sets the pitch
    EXPECT_EQ(s.defaultVolume, 64);         // so players that read it agree with ours
    if (s.looped) {
      EXPECT_EQ(s.loopEnd, s.length);       // the player loops to the sample end
      EXPECT_LT(s.loopBegin, s.length);
    }
    // The card blends a voice's last byte with the next sample's first, so
    // every sample starts at the centre value.
    EXPECT_EQ(s.data.front(), 0x80);
    total += s.length;
    data_end = std::max(data_end, s.offset + s.length);
  }
  EXPECT_EQ(total, 13822);
  EXPECT_EQ(m.fileSize, 28658u);
  EXPECT_EQ(data_end, 28658);
}

TEST(SongModule, CellsStayInsideWhatThePlayerKnows) {
  const Module& m = CommittedModule();
  for (std::size_t p = 0; p < m.patterns.size(); ++p) {
    for (std::size_t r = 0; r < 64; ++r) {
      for (const Entry& e : m.patterns[p].rows[r]) {
        SCOPED_TRACE("pattern " + std::to_string(p) + " row " + std::to_string(r) + " channel " +
                     std::to_string(e.channel));
        EXPECT_LT(e.channel, kChannels);
        if (e.note >= 0) {
          EXPECT_GE(e.note >> 4, 2);
          EXPECT_LE(e.note >> 4, 6);
          EXPECT_LE(e.note & 15, 11);
          EXPECT_GE(e.instrument, 1);
          EXPECT_LE(e.instrument, 15);
        }
        EXPECT_LE(e.volume, 64);
        // Our player hears no effects, so the module carries only the flow
        // commands (C and S); the others would sound in other players only.
        EXPECT_TRUE(e.command == 0 || e.command == 3 || e.command == 19) << "command " << e.command;
      }
    }
  }
}

// Pattern delays only on rows 7 and 15 of entry 0, the one break on row 17
// of entry 14; so the patterns holding them may play nowhere else.
TEST(SongModule, FlowCommandsOnlyWhereTheShowExpectsThem) {
  const Module& m = CommittedModule();
  std::set<std::pair<int, int>> delays, breaks;  // (order entry, row)
  for (std::size_t k = 0; k + 1 < m.orders.size(); ++k) {
    const Pattern& pattern = m.patterns[m.orders[k]];
    for (int r = 0; r < 64; ++r) {
      for (const Entry& e : pattern.rows[r]) {
        if (e.command == 19 && (e.info >> 4) == 0xE) {
          EXPECT_EQ(e.info, 0xE9);
          delays.insert({static_cast<int>(k), r});
        }
        if (e.command == 3) {
          EXPECT_EQ(e.info, 0);
          breaks.insert({static_cast<int>(k), r});
        }
        if (e.command == 19) {
          EXPECT_EQ(e.info >> 4, 0xE) << "an S command other than SEx";
        }
      }
    }
  }
  EXPECT_EQ(delays, (std::set<std::pair<int, int>>{{kDelayEntry, 7}, {kDelayEntry, 15}}));
  EXPECT_EQ(breaks, (std::set<std::pair<int, int>>{{kBreakEntry, 17}}));
}

}  // namespace
}  // namespace song_test
