// Module loading: the tables, the card memory layout, and what a module
// outside the player's limits does.
#include <gtest/gtest.h>

#include "music/clock.h"
#include "music/gus.h"
#include "music/loader.h"
#include "player_rig.h"
#include "s3m_writer.h"

namespace {

using music_testing::PlayerRig;

// The step of 37 is odd, so the values pass through all 256 bytes before repeating: Bytes(3) is 1,
// 38, 75. A copy shifted by fewer than 256 bytes fails the comparison, and another seed tells two
// samples apart.
std::vector<std::uint8_t> Bytes(std::size_t n, int seed = 1) {
  std::vector<std::uint8_t> data(n);
  for (std::size_t i = 0; i < n; ++i) data[i] = static_cast<std::uint8_t>(seed + 37 * i);
  return data;
}

// The end mark 255 counts as an order, so the order list is two bytes long and the instrument
// pointers start at 0x62. The pattern is 64 empty rows.
s3m::Module OnePattern(std::vector<s3m::Instrument> instruments) {
  s3m::Module m;
  m.orders = {0, 255};
  m.instruments = std::move(instruments);
  m.patterns.resize(1);
  return m;
}

// The XOR with 0x80 turns an unsigned byte into the signed one the card holds: 0x01 becomes 0x81.
// ASSERT_EQ leaves only this helper at the first wrong byte; the calling test goes on.
void ExpectCardHolds(PlayerRig& rig, std::uint32_t at, const std::vector<std::uint8_t>& data) {
  for (std::size_t i = 0; i < data.size(); ++i) {
    ASSERT_EQ(rig.CardByte(at + static_cast<std::uint32_t>(i)), data[i] ^ 0x80) << "byte " << i;
  }
}

TEST(LoadModule, LaysTheSamplesBackToBackSignFlippedWithOneMarkEach) {
  s3m::Module m = OnePattern({{.data = Bytes(10)}, {}, {.data = Bytes(5, 9), .middle_c_rate = 22050}});
  m.speed = 3;
  m.orders = {0, 0, 255};
  const auto bytes = s3m::Write(m);
  PlayerRig rig(bytes);
  rig.Start();

  EXPECT_EQ(rig.board().console.substr(rig.board().console.find("\r\nSetting")), "\r\nSetting Up Music:ooo");
  EXPECT_EQ(music::Speed, 3);
  EXPECT_EQ(music::OrdersLeft, 3);
  EXPECT_EQ(music::OrderTable[2], 255);
  // The pattern pointers follow three orders and three two-byte instrument pointers, at 0x60 + 3 +
  // 6 = 0x69.
  EXPECT_EQ(music::PatternTable[0], s3m::GetWord(bytes, 0x60 + 3 + 2 * 3));
  EXPECT_EQ(music::InstrumentCount, 3);
  // The empty sample starts and ends at 10, so the third begins at the same address and its 5
  // bytes end at 15.
  const std::uint32_t starts[] = {0, 10, 10};
  const std::uint32_t ends[] = {10, 10, 15};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(music::SampleStart[i], starts[i]) << i;
    EXPECT_EQ(music::SampleEnd[i], ends[i]) << i;
    EXPECT_EQ(music::LoopStart[i], starts[i]) << i;
    EXPECT_EQ(music::LoopMode[i], 0x00) << i;
  }
  EXPECT_EQ(music::MiddleCRate[2], 22050);
  ExpectCardHolds(rig, 0, Bytes(10));
  ExpectCardHolds(rig, 10, Bytes(5, 9));
  // All voices panned, the module's channels silent.
  EXPECT_EQ(rig.VoiceByte(7, card_ports::kPan), 12);
  EXPECT_EQ(rig.VoiceWord(9, card_ports::kVolume), 0x1500);
}

TEST(LoadModule, InstrumentsSharingSampleDataGetACopyEach) {
  // The module holds the 40000 bytes once, with both headers pointing at them; on the card the
  // second copy fills 40000 to 79999.
  PlayerRig rig(s3m::Write(OnePattern({{.data = Bytes(40000)}, {.data_of = 0}})));
  rig.Start();
  EXPECT_EQ(music::SampleStart[1], 40000u);
  EXPECT_EQ(music::SampleEnd[1], 80000u);
  ExpectCardHolds(rig, 0, Bytes(40000));
  ExpectCardHolds(rig, 40000, Bytes(40000));  // across the 64 KB line
}

TEST(LoadModule, ALoopRunsFromItsBeginToTheFullLengthWhateverItsEnd) {
  // The 7-byte sample in front keeps the looped one off address 0, so a loop start left relative
  // to its sample would show. The loop runs from 11 to 27, not to 7 + 8 = 15.
  PlayerRig rig(s3m::Write(OnePattern(
      {{.data = Bytes(7)}, {.data = Bytes(20), .loop_begin = 4, .loop_end = 8, .looped = true}})));
  rig.Start();
  EXPECT_EQ(music::LoopStart[1], 7u + 4);
  EXPECT_EQ(music::SampleEnd[1], 7u + 20);
  EXPECT_EQ(music::LoopMode[1], 0x08);
}

TEST(LoadModule, SignedFormatSamplesAreFlippedAllTheSame) {
  s3m::Module m = OnePattern({{.data = Bytes(16)}});
  // Changes only the header field: Write stores the bytes as given, and the card must still hold
  // each with its top bit flipped.
  m.sample_format = 1;
  PlayerRig rig(s3m::Write(m));
  rig.Start();
  ExpectCardHolds(rig, 0, Bytes(16));
}

// Counts of 0 or past the tables: what fits is loaded, the rest skipped;
// the pointer lists are still found where the counts put them.
TEST(LoadModuleLimits, CountsAreClampedToTheTables) {
  {
    s3m::Module m = OnePattern({{.data = Bytes(3)}});
    // None of the 300 is an end mark, so only the table's size limits the count. A pointer list
    // looked for after 256 entries would be read from order bytes.
    m.orders.assign(300, 0);
    PlayerRig rig(s3m::Write(m));
    rig.Start();
    EXPECT_EQ(music::OrdersLeft, 256);
    EXPECT_EQ(music::SampleEnd[0], 3u) << "the instrument pointers after all 300 orders";
  }
  {
    std::vector<s3m::Instrument> many(120, s3m::Instrument{.data = Bytes(2)});
    const auto bytes = s3m::Write(OnePattern(many));
    PlayerRig rig(bytes);
    rig.Start();
    EXPECT_EQ(music::InstrumentCount, 99);
    EXPECT_EQ(music::UploadAddress, 99u * 2);
    EXPECT_EQ(rig.board().console.substr(rig.board().console.rfind(':') + 1), std::string(99, 'o'));
    EXPECT_EQ(music::PatternTable[0], s3m::GetWord(bytes, 0x60 + 2 + 2 * 120)) << "past all 120 pointers";
  }
  {
    s3m::Module m = OnePattern({});
    m.patterns.resize(300);
    const auto bytes = s3m::Write(m);
    PlayerRig rig(bytes);
    rig.Start();
    EXPECT_EQ(music::PatternTable[255], s3m::GetWord(bytes, 0x60 + 2 + 2 * 255));
    EXPECT_EQ(music::InstrumentCount, 0);
  }
  {
    s3m::Module m = OnePattern({});
    m.orders.clear();
    PlayerRig rig(s3m::Write(m));
    rig.Start();
    EXPECT_EQ(music::OrdersLeft, 0);
    EXPECT_EQ(rig.Tick(20).back(), 0xFE3F) << "nothing to play";
  }
}

TEST(LoadModuleLimits, NothingIsReadPastTheModulesEnd) {
  s3m::Module m = OnePattern({{.data = Bytes(8)}, {.data = Bytes(10)}, {.data = Bytes(4)}});
  auto bytes = s3m::Write(m);
  // Instrument 1's header lies past the end; instrument 2 claims more
  // sample data than the module holds.
  s3m::PutWord(bytes, s3m::InstrumentPointerOffset(bytes, 0) + 2, 0x0FFF);
  const std::size_t header = s3m::InstrumentHeaderOffset(bytes, 2);
  // The header gives the data's place in units of 16 bytes; its high byte, at 0x0D, is 0 in a
  // module this small.
  const std::size_t source = 16u * s3m::GetWord(bytes, header + 0x0E);
  s3m::PutWord(bytes, header + 0x10, 0xFFFF);
  PlayerRig rig(bytes);
  rig.Start();
  EXPECT_EQ(rig.board().console.substr(rig.board().console.size() - 3), "ooo");
  EXPECT_EQ(music::SampleEnd[1], music::SampleStart[1]) << "a header of zeros: an empty sample";
  // The sample is cut to what is left of the module: its own 4 bytes and the 12 of padding that
  // Write adds, 16 in all.
  EXPECT_EQ(music::SampleEnd[2] - music::SampleStart[2], bytes.size() - source);
}

// The card goes to the loop start plus the overshoot each time the voice
// is at or past the end: a loop start past the end sends it on through
// card memory instead of stopping it.
TEST(LoadModule, ALoopBeginningAtOrPastTheSampleEndPlaysOnInCardMemory) {
  s3m::Module m = OnePattern({{.data = Bytes(10), .loop_begin = 10, .loop_end = 10, .looped = true},
                              {.data = Bytes(10, 5), .loop_begin = 30, .loop_end = 40, .looped = true},
                              {.looped = true}});
  // Entries count instruments from 1, so this plays the one at index 1, with data from 10 to 20
  // and its loop start at 40.
  m.patterns[0].rows[0].push_back({.note = s3m::kMiddleC, .instrument = 2});
  PlayerRig rig(s3m::Write(m));
  rig.Start();
  EXPECT_EQ(music::LoopMode[0], 0x08);
  EXPECT_EQ(music::LoopStart[0], 10u);
  EXPECT_EQ(music::LoopMode[1], 0x08);
  EXPECT_EQ(music::LoopStart[1], 10u + 30);
  EXPECT_EQ(music::LoopMode[2], 0x08) << "an empty looped sample";
  EXPECT_EQ(music::LoopStart[2], 20u);

  rig.Tick(6);  // the first row
  ASSERT_EQ(rig.VoiceAddress(0, card_ports::kEndHigh), 20u);
  rig.Render(1000);
  EXPECT_EQ(rig.VoiceByte(0, card_ports::kControl), 0x08) << "still playing";
  EXPECT_GT(rig.VoiceAddress(0, card_ports::kCurrentHigh), 40u);
}

TEST(LoadModuleLimits, SamplesStopAtTheEndOfCardMemory) {
  std::vector<s3m::Instrument> instruments(20, s3m::Instrument{.data_of = 0});
  // Slot 0 must hold the data itself, since data_of may name only an earlier instrument.
  instruments[0] = {.data = Bytes(65535)};
  PlayerRig rig(s3m::Write(OnePattern(instruments)));
  rig.Start();
  EXPECT_EQ(music::UploadAddress, music::CardMemoryBytes);
  EXPECT_EQ(music::SampleEnd[15], 16u * 65535);
  // Sixteen full copies take 1048560 bytes and leave 16 for the seventeenth; the three after it
  // are empty.
  EXPECT_EQ(music::SampleEnd[16] - music::SampleStart[16], 16u);
  EXPECT_EQ(music::SampleStart[19], music::CardMemoryBytes);
  EXPECT_EQ(music::SampleEnd[19], music::CardMemoryBytes);
  EXPECT_EQ(rig.CardByte(0), Bytes(1)[0] ^ 0x80) << "nothing wrapped over the first sample";
}

}  // namespace
