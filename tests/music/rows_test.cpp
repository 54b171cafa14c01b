// Row decoding and note triggering, seen on the card's voice registers.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "music/clock.h"
#include "music/gus.h"
#include "music/loader.h"
#include "music/rows.h"
#include "player_rig.h"
#include "song_builder.h"

namespace {

using music_testing::PatternWith;
using music_testing::PlayerRig;
using music_testing::Song;
using namespace card_ports;  // register numbers

constexpr std::uint8_t kStopped = 0x03;  // as every reset leaves a voice

// One entry placed on row 0 and what channel 3's voice must show afterwards. A volume_word of
// 0x1500 means that the entry left the volume as the start of the music set it.
struct EntryCase {
  const char* what;
  s3m::Entry entry;
  std::uint16_t volume_word;
  bool starts;
};

TEST(DecodeRow, AppliesEachEntryToItsChannelsVoice) {
  // Volume 65 gives the same word as 64, 66 the next one up, and anything higher falls back to 64.
  // An entry with instrument 0 still sets its volume although no sample starts, while a note off
  // or a note of 0xFF drops the volume and the command as well.
  const EntryCase cases[] = {
      {"note and volume", {.channel = 3, .note = 0x40, .volume = 32}, 0xE859, true},
      {"note alone plays at 64", {.channel = 3, .note = 0x40}, 0xFA38, true},
      {"volume 0xFF counts as none", {.channel = 3, .note = 0x40, .volume = 0xFF}, 0xFA38, true},
      {"volume 65 gives entry 63", {.channel = 3, .note = 0x40, .volume = 65}, 0xFA38, true},
      {"volume 66 gives entry 64", {.channel = 3, .note = 0x40, .volume = 66}, 0xFA9E, true},
      {"volume past 66 counts as 64", {.channel = 3, .note = 0x40, .volume = 200}, 0xFA38, true},
      {"volume alone", {.channel = 3, .volume = 20}, 0xDC3B, false},
      {"instrument 0 starts nothing", {.channel = 3, .note = 0x40, .instrument = 0, .volume = 40}, 0xEE1A, false},
      {"instrument past the tables starts nothing", {.channel = 3, .note = 0x40, .instrument = 100}, 0x1500, false},
      {"note off is passed over whole",
       {.channel = 3, .note = s3m::kNoteOff, .volume = 30, .command = s3m::kBreak}, 0x1500, false},
      {"no note is passed over whole", {.channel = 3, .note = 0xFF, .volume = 30}, 0x1500, false},
      {"command alone", {.channel = 3, .command = 4, .info = 0x0F}, 0x1500, false},
  };
  for (const EntryCase& c : cases) {
    PlayerRig rig(Song(1, {PatternWith({{0, c.entry}})}, {0, 0, 255}));
    rig.Start();
    const auto positions = rig.Tick(3);
    // At speed 1 row 0 is played on tick 1, but the position shows a row one tick after it is
    // played, so the third tick shows row 1. A break on row 0 would have moved the song to the
    // second order instead.
    EXPECT_EQ(positions[2], 0x0001) << c.what << ": no break acted on";
    EXPECT_EQ(rig.VoiceWord(3, kVolume), c.volume_word) << c.what;
    EXPECT_EQ(rig.VoiceByte(3, kControl), c.starts ? 0x00 : kStopped) << c.what;
    if (c.starts) {
      EXPECT_EQ(rig.VoiceWord(3, kFrequency), 194) << c.what;
      EXPECT_EQ(rig.VoiceAddress(3, kEndHigh), 100u) << c.what;
    }
    EXPECT_EQ(rig.VoiceByte(2, kControl), kStopped) << c.what << ": other voices untouched";
  }
}

// A looped note at volume 32 sounds on channel 0; the next row names
// another instrument. One past those loaded has empty table entries: it
// sets volume 64 (or the row's) and starts a zero-length sample at address
// 0, which silences the voice. Instrument 0 and those past the tables'
// 99 start nothing, and the looped note plays on.
TEST(DecodeRow, AnInstrumentPastTheLoadedOnesSilencesTheVoice) {
  struct Case {
    std::uint8_t instrument;
    std::optional<std::uint8_t> volume;
    bool silenced;
    std::uint16_t volume_word;
  };
  // 2 is the first instrument not loaded and 99 the last the tables have room for. With 100 and 0
  // the word stays at 0xE859, the first note's volume of 32.
  const Case cases[] = {
      {2, std::nullopt, true, 0xFA38},
      {99, 20, true, 0xDC3B},
      {100, std::nullopt, false, 0xE859},
      {0, std::nullopt, false, 0xE859},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.instrument});
    // The note differs from the first row's 0x40, so a pitch wrongly taken from this entry would
    // show in the frequency register.
    const s3m::Entry next{.note = 0x50, .instrument = c.instrument, .volume = c.volume};
    PlayerRig rig(Song(1, {PatternWith({{0, {.note = 0x40, .volume = 32}}, {1, next}})}, {0, 255}, true));
    rig.Start();
    rig.Tick(2);
    EXPECT_EQ(rig.VoiceWord(0, kVolume), c.volume_word);
    const auto out = rig.Render(600);
    if (c.silenced) {
      EXPECT_EQ(rig.VoiceAddress(0, kEndHigh), 0u);
      EXPECT_EQ(rig.VoiceByte(0, kControl) & 0x01, 0x01) << "stopped";
      // The first frame, one left and one right sample, is left out; silence is required from the
      // second on.
      EXPECT_TRUE(std::all_of(out.begin() + 2, out.end(), [](std::int16_t s) { return s == 0; }));
    } else {
      EXPECT_EQ(rig.VoiceWord(0, kFrequency), 194) << "the first note's pitch";
      EXPECT_EQ(rig.VoiceByte(0, kControl), 0x08) << "still looping";
      EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](std::int16_t s) { return s != 0; }));
    }
  }
}

TEST(DecodeRow, AVolumeChangesAPlayingVoiceWithoutRestartingIt) {
  PlayerRig rig(Song(1, {PatternWith({{0, {.note = 0x40}}, {1, {.volume = 10}}})}, {0, 255}));
  rig.Start();
  rig.Tick(1);
  // At 194 / 1024 of a byte a frame, 30 frames take the voice about 5.7 bytes in, well short of
  // the end at 100. Nothing is rendered after this, so the address must stay exactly the same over
  // the next tick.
  rig.Render(30);
  const std::uint32_t played_to = rig.VoiceAddress(0, kCurrentHigh);
  EXPECT_GT(played_to, 0u);
  rig.Tick(1);
  EXPECT_EQ(rig.VoiceWord(0, kVolume), 0xCA5D);
  EXPECT_EQ(rig.VoiceAddress(0, kCurrentHigh), played_to);
  EXPECT_EQ(rig.VoiceByte(0, kControl), 0x00);
}

TEST(DecodeRow, NoteByteZeroRestartsTheSampleAtThePreviousFrequency) {
  // The second entry does carry a note: the writer goes by whether the optional is set, so a note
  // byte of 0 is written, with instrument 1 after it.
  PlayerRig rig(Song(1, {PatternWith({{0, {.note = 0x60}}, {1, {.note = 0x00}}})}, {0, 255}));
  rig.Start();
  rig.Tick(1);
  const std::uint16_t frequency = rig.VoiceWord(0, kFrequency);
  // Without this, two frequencies of 0 would pass the comparison below.
  EXPECT_NE(frequency, 0);
  rig.Render(30);
  rig.Tick(1);
  EXPECT_EQ(rig.VoiceWord(0, kFrequency), frequency);
  EXPECT_EQ(rig.VoiceAddress(0, kCurrentHigh), 0u) << "back at the first byte";
}

TEST(DecodeRow, NoteOffLeavesAVoicePlaying) {
  for (bool looped : {false, true}) {
    PlayerRig rig(Song(1, {PatternWith({{0, {.note = 0x40}}, {1, {.note = s3m::kNoteOff}}})}, {0, 255}, looped));
    rig.Start();
    rig.Tick(2);
    // No frame has been rendered yet, so the one-shot is still running here too. It needs about
    // 528 frames to play its 100 bytes.
    EXPECT_EQ(rig.VoiceByte(0, kControl), looped ? 0x08 : 0x00);
    // 100 bytes at 194 / 1024 a frame: a one-shot is done within 600 frames.
    rig.Render(600);
    EXPECT_EQ(rig.VoiceByte(0, kControl) & 0x01, looped ? 0x00 : 0x01) << looped;
  }
}

TEST(DecodeRow, CommandsAboveTheModulesChannelsAreStoredAndNeverActedOn) {
  // Channel 31 is the highest the five-bit channel field can name. The second order gives the
  // break somewhere to go: had it been acted on, entry 1 would follow row 3, and the delay would
  // have held row 3 for longer.
  PlayerRig rig(Song(2,
                     {PatternWith({{3, {.channel = 12, .command = s3m::kBreak}},
                                   {3, {.channel = 31, .command = s3m::kSpecial, .info = 0xE5}}})},
                     {0, 0, 255}));
  rig.Start();
  const auto positions = rig.Tick(12);
  // Row 3 is played on tick 8; row 4 on tick 10 as if nothing were there.
  EXPECT_EQ(positions[9], 0x0003);
  EXPECT_EQ(positions[10], 0x0004);
  EXPECT_EQ(music::ChannelCommand[12], s3m::kBreak);
  EXPECT_EQ(music::ChannelInfo[31], 0xE5);
  EXPECT_EQ(music::PatternDelay, 0);
}

TEST(DecodeRow, ReadsNothingPastItsRowOrThePattern) {
  PlayerRig rig;
  rig.board().logging = true;
  // The 0 ends the row, so the result is 1, the offset of the next row. The 0x21 belongs to that
  // row and must not be taken.
  const std::uint8_t end_only[] = {0x00, 0x21};
  EXPECT_EQ(music::DecodeRow(end_only, 0), 1);
  // Cut off after a note byte: the missing bytes read as ends.
  const std::uint8_t cut[] = {0x21, 0x40};
  // 0x21 announces a note on channel 1 and 0x40 is that note. The instrument byte and the row's
  // end are missing and read as 0, yet both are counted, which gives 4. Instrument 0 starts
  // nothing, so the card is not touched.
  EXPECT_EQ(music::DecodeRow(cut, 0), 4);
  EXPECT_EQ(music::DecodeRow({}, 7), 8);
  EXPECT_TRUE(rig.board().log.empty());
}

TEST(NoteFrequency, GivesTheCardsStepForThePitch) {
  struct Case {
    std::uint8_t note;
    std::uint16_t rate;
    std::uint16_t step;
  };
  // The high half of a note is its octave and the low half its semitone. At 0x40 the step is rate
  // * 1024 / 44100 rounded down: 22050 gives 512 and 8363 gives 194.
  const Case cases[] = {
      {0x40, 8363, 194},
      {0x40, 22050, 512},
      {0x60, 22050, 2052},
      {0x40, 0, 194},        // a rate of 0 counts as 8363
      {0x8B, 8363, 5936},
      {0x9C, 8363, 5936},    // past octave 8's B: that B
      {0x8B, 65535, 47496},  // the highest pitch there is still fits
      {0xE0, 65535, 47496},
  };
  PlayerRig rig;
  for (const Case& c : cases) {
    // Table indexes start at 0, unlike the instrument numbers in a pattern, so slot 0 goes with
    // the 0 passed below.
    music::MiddleCRate[0] = c.rate;
    EXPECT_EQ(music::NoteFrequency(c.note, 0), c.step) << std::hex << int{c.note} << " " << std::dec << c.rate;
  }
}

}  // namespace
