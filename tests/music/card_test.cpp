// The card interface as the port traffic it makes: the order of every
// access counts, so the expected logs are written out in full.
#include <gtest/gtest.h>

#include "music/gus.h"
#include "music/loader.h"
#include "player_rig.h"

namespace {

using music_testing::Access;
using music_testing::PlayerRig;

// Builds the log a call should leave, in the same Access form as the board's own log. Offsets are
// relative to the card's base port, and each builder call returns the object, so the order of the
// chain is the order of the accesses.
class Expected {
 public:
  explicit Expected(std::uint16_t base) : base_(base) {}

  Expected& Out(std::uint16_t offset, std::uint8_t value) { return Add('b', offset, value); }
  Expected& OutWord(std::uint16_t offset, std::uint16_t value) { return Add('w', offset, value); }
  // Reads go in with value 0, so the comparison checks which port is read and when, not what came
  // back.
  Expected& In(std::uint16_t offset) { return Add('r', offset, 0); }
  Expected& InterruptsOff() { return Flag('c'); }
  Expected& InterruptsOn() { return Flag('s'); }
  Expected& Select(int voice) { return Out(0x102, static_cast<std::uint8_t>(voice)); }
  // Register access takes two steps: the register number goes to 0x103, then the data goes as a
  // byte to 0x105 or as a word to 0x104.
  Expected& Reg8(std::uint8_t reg, std::uint8_t value) { return Out(0x103, reg).Out(0x105, value); }
  Expected& Reg16(std::uint8_t reg, std::uint16_t value) { return Out(0x103, reg).OutWord(0x104, value); }
  Expected& Read(std::uint8_t reg) { return Out(0x103, reg).In(0x105); }
  // One delay is eight reads of 0x107, so Delay(10) expects 80 of them.
  Expected& Delay(int times = 1) {
    for (int i = 0; i < 8 * times; ++i) In(0x107);
    return *this;
  }
  Expected& StopVoice(int voice) { return Select(voice).Reg8(0x00, 3).Reg8(0x0D, 3).Delay(); }
  Expected& ClearInterrupts() { return In(0x006).Read(0x41).Read(0x49).Read(0x8F); }

  const std::vector<Access>& log() const { return log_; }

 private:
  Expected& Add(char kind, std::uint16_t offset, std::uint16_t value) {
    log_.push_back({kind, static_cast<std::uint16_t>(base_ + offset), value});
    return *this;
  }
  // A flag change has no port, so port and value stay 0 and the base is not added.
  Expected& Flag(char kind) {
    log_.push_back({kind, 0, 0});
    return *this;
  }

  std::uint16_t base_;
  std::vector<Access> log_;
};

// Compares the whole logs as text, so an extra, missing or swapped access fails and the message
// shows both sequences.
void ExpectLog(PlayerRig& rig, const Expected& expected) {
  EXPECT_EQ(Describe(rig.board().log), Describe(expected.log()));
}

TEST(GusReset, RunsItsTwelveStepsInOrderAndLeavesTheCardRunning) {
  PlayerRig rig;
  music::GusPort = 0x220;
  music::UploadAddress = 1234;
  music::SelectMixRate();
  rig.board().logging = true;
  music::GusReset();

  Expected expected(0x220);
  expected.Out(0x000, 2)
      .Reg16(0x43, 0).Reg8(0x44, 0).Out(0x107, 0)
      .Reg8(0x4C, 0).Delay(10).Reg8(0x4C, 1)
      .Out(0x100, 3).Delay(10).Out(0x100, 0)
      .Reg8(0x41, 0).Reg8(0x45, 0).Reg8(0x49, 0)
      .Reg8(0x0E, 0xCD)
      .ClearInterrupts();
  // All 32 voices are stopped, from the highest down, though 14 stay active: the 0xCD written
  // above holds 14 - 1 in its low five bits.
  for (int voice = 31; voice >= 0; --voice) expected.StopVoice(voice);
  expected.ClearInterrupts().Reg8(0x4C, 7).Out(0x000, 0);
  ExpectLog(rig, expected);

  EXPECT_EQ(music::ActiveVoices, 14);
  EXPECT_EQ(music::MixRate, 44100u);
  EXPECT_EQ(music::UploadAddress, 0u);
  EXPECT_EQ(rig.card().active_voices(), 14);
  EXPECT_EQ(rig.VoiceByte(0, card_ports::kControl), 3);
}

// The low 16 bits go out for every byte, the high part only at the start and when the address
// reaches 0x10000. Each byte lands with its top bit flipped: 0x01 becomes 0x81 and 0xFF becomes
// 0x7F.
TEST(GusUpload, WritesEveryAddressAndRewritesTheHighPartAtA64KCrossing) {
  PlayerRig rig;
  music::GusPort = 0x240;
  music::UploadAddress = 0xFFFE;
  rig.board().logging = true;
  const std::uint8_t bytes[] = {0x01, 0x82, 0xFF};
  music::GusUpload(bytes);

  Expected expected(0x240);
  expected.InterruptsOff()
      .Reg8(0x44, 0x00)
      .Reg16(0x43, 0xFFFE).Out(0x107, 0x81)
      .Reg16(0x43, 0xFFFF).Out(0x107, 0x02)
      .Reg8(0x44, 0x01)
      .Reg16(0x43, 0x0000).Out(0x107, 0x7F)
      .InterruptsOn();
  ExpectLog(rig, expected);
  EXPECT_EQ(rig.board().console, "o");
  EXPECT_EQ(music::UploadAddress, 0xFFFEu) << "the caller advances it";
  EXPECT_EQ(rig.CardByte(0xFFFE), 0x81);
  EXPECT_EQ(rig.CardByte(0xFFFF), 0x02);
  EXPECT_EQ(rig.CardByte(0x10000), 0x7F);
}

// The log also records interrupt switches, so an empty one means that not even those happen.
TEST(GusUpload, AnEmptySamplePrintsItsMarkAndTouchesNothing) {
  PlayerRig rig;
  music::GusPort = 0x220;
  rig.board().logging = true;
  music::GusUpload({});
  EXPECT_TRUE(rig.board().log.empty());
  EXPECT_EQ(rig.board().console, "o");
}

// An address is split over two registers: address >> 7 in the first, the low seven bits shifted
// left by 9 in the second. 0x12345 gives 0x0246 and 0x45 << 9 = 0x8A00. Voice 5 and sample 2
// differ, so swapped indexes would show.
TEST(GusStartVoice, StopsThenWritesLoopStartPositionEndAndMode) {
  PlayerRig rig;
  music::GusPort = 0x220;
  music::LoopStart[2] = 0x12345;
  music::SampleStart[2] = 0x12300;
  music::SampleEnd[2] = 0x1A000;
  music::LoopMode[2] = 0x08;
  rig.board().logging = true;
  music::GusStartVoice(5, 2);

  Expected expected(0x220);
  expected.StopVoice(5).Select(5)
      .Reg16(0x02, 0x0246).Reg16(0x03, 0x8A00)
      .Reg16(0x0A, 0x0246).Reg16(0x0B, 0x0000)
      .Reg16(0x04, 0x0340).Reg16(0x05, 0x0000)
      .Reg8(0x00, 0x08);
  ExpectLog(rig, expected);
  EXPECT_EQ(rig.VoiceAddress(5, card_ports::kStartHigh), 0x12345u);
  EXPECT_EQ(rig.VoiceAddress(5, card_ports::kCurrentHigh), 0x12300u);
  EXPECT_EQ(rig.VoiceAddress(5, card_ports::kEndHigh), 0x1A000u);
  EXPECT_EQ(rig.VoiceByte(5, card_ports::kControl), 0x08) << "running, looped";
}

TEST(GusSetVolume, ScalesByTheMasterVolumeAndWritesTheWordTwice) {
  struct Case {
    std::uint8_t volume;
    std::uint16_t word;
  };
  // 64 gives index 63 and 66 index 64, the table's last; past 66 the index
  // would fall past the table, and the volume counts as 64.
  const Case cases[] = {{0, 0x1500},  {1, 0x1500},  {2, 0xA0DE},  {32, 0xE859},
                        {64, 0xFA38}, {65, 0xFA38}, {66, 0xFA9E}, {67, 0xFA38}, {254, 0xFA38}};
  for (const Case& c : cases) {
    PlayerRig rig;
    music::GusPort = 0x220;
    rig.board().logging = true;
    music::GusSetVolume(3, c.volume);
    Expected expected(0x220);
    // The second write needs no register number, since 0x09 is still selected after the delay's
    // reads.
    expected.Select(3).Reg16(0x09, c.word).Delay().OutWord(0x104, c.word);
    ExpectLog(rig, expected);
    EXPECT_EQ(rig.VoiceWord(3, card_ports::kVolume), c.word) << int{c.volume};
  }
}

TEST(GusPanAll, PutsEvenVoicesAtFourAndOddVoicesAtTwelve) {
  PlayerRig rig;
  music::GusPort = 0x220;
  music::GusPanAll();
  for (int voice = 0; voice < 32; ++voice) {
    EXPECT_EQ(rig.VoiceByte(voice, card_ports::kPan), voice % 2 == 0 ? 4 : 12) << voice;
  }
}

}  // namespace
