// The playback clock: what MusicPosition, FrameFlag and QuitFlag show tick
// by tick, counting ticks from installation, and the timer it programs.
#include <gtest/gtest.h>

#include <thread>

#include "music/clock.h"
#include "music/loader.h"
#include "pc/machine.h"
#include "player_rig.h"
#include "song_builder.h"

namespace {

using music_testing::PatternWith;
using music_testing::PlayerRig;
using music_testing::Song;

constexpr s3m::Entry Break(int channel = 0, std::uint8_t info = 0) {
  return {.channel = channel, .command = s3m::kBreak, .info = info};
}
// The high nibble 0xE selects the pattern delay and rows fills the low one, so rows must stay
// within 0 to 15. Channel 1 by default lets it share a row with a Break on channel 0.
constexpr s3m::Entry Delay(int rows, int channel = 1) {
  return {.channel = channel, .command = s3m::kSpecial, .info = static_cast<std::uint8_t>(0xE0 | rows)};
}

// Ticks a song; positions[t] is MusicPosition after tick t (t from 1).
class Played {
 public:
  Played(std::vector<std::uint8_t> song, int ticks) : rig_(std::move(song)) {
    rig_.Start();
    const auto shown = rig_.Tick(ticks);
    // Fills index 0, so that the index of each later position equals its tick.
    positions_.push_back(0);
    positions_.insert(positions_.end(), shown.begin(), shown.end());
  }
  std::uint16_t at(int tick) const { return positions_.at(static_cast<std::size_t>(tick)); }
  // The first and last tick that show the position; {0, 0} if none does.
  std::pair<int, int> Shows(std::uint16_t position) const {
    std::pair<int, int> span{0, 0};
    for (int t = 1; t < static_cast<int>(positions_.size()); ++t) {
      if (positions_[static_cast<std::size_t>(t)] != position) continue;
      if (span.first == 0) span.first = t;
      span.second = t;
    }
    return span;
  }
  PlayerRig& rig() { return rig_; }

 private:
  PlayerRig rig_;
  std::vector<std::uint16_t> positions_;
};

using Span = std::pair<int, int>;

// The high byte is twice the order entry, the low byte the row; 0xFE3F, before the first row, is
// entry -1 at row 63. A row shows from the tick after it is played: row 0 plays on tick 6 and
// shows on 7 to 12, and entry 1 begins at 6 * 64 + 7 = 391.
TEST(PlayerTick, PlaysTheFirstRowOnTheSpeedthTickAndShowsEachRowForSpeedTicks) {
  Played song(Song(6, {PatternWith({{0, {.note = 0x40}}}), {}}, {0, 1, 255}), 800);
  EXPECT_EQ(song.Shows(0xFE3F), Span(1, 6));
  EXPECT_EQ(song.Shows(0x0000), Span(7, 12));
  for (int row = 1; row < 64; ++row) {
    EXPECT_EQ(song.Shows(static_cast<std::uint16_t>(row)), Span(6 * row + 7, 6 * row + 12)) << row;
  }
  EXPECT_EQ(song.Shows(0x0200), Span(391, 396));
  EXPECT_EQ(song.Shows(0x023F), Span(769, 774));
  // The order advance past entry 1 ends the song; the 255 entry is not played.
  EXPECT_EQ(song.Shows(0x0400), Span(775, 800));
  EXPECT_EQ(music::OrdersLeft, 0);
}

// Control reads 3 while the voice is stopped and 0 once it runs, so the note begins on tick 6, one
// tick before MusicPosition shows its row.
TEST(PlayerTick, TheFirstRowsNoteSoundsFromTheSpeedthTick) {
  PlayerRig rig(Song(6, {PatternWith({{0, {.note = 0x40}}})}, {0, 255}));
  rig.Start();
  rig.Tick(5);
  EXPECT_EQ(rig.VoiceByte(0, card_ports::kControl), 0x03);
  rig.Tick(1);
  EXPECT_EQ(rig.VoiceByte(0, card_ports::kControl), 0x00);
}

// With one tick per row, row r of entry 0 shows on tick r + 2, so row 63 falls on 65 and entry 1
// starts on 66.
TEST(PlayerTick, SpeedZeroAndOnePlayARowEveryTick) {
  for (int speed : {0, 1}) {
    Played song(Song(static_cast<std::uint8_t>(speed), {{}, {}}, {0, 1, 255}), 70);
    EXPECT_EQ(song.Shows(0xFE3F), Span(1, 1)) << speed;
    EXPECT_EQ(song.at(2), 0x0000) << speed;
    EXPECT_EQ(song.at(3), 0x0001) << speed;
    EXPECT_EQ(song.at(65), 0x003F) << speed;
    EXPECT_EQ(song.at(66), 0x0200) << speed;
  }
}

TEST(PlayerTick, ABreakOnRow63AdvancesTheOrderOnce) {
  Played song(Song(6, {PatternWith({{63, Break()}}), {}, {}}, {0, 1, 2, 255}), 420);
  EXPECT_EQ(song.Shows(0x003E), Span(379, 384));
  EXPECT_EQ(song.Shows(0x003F), Span(0, 0)) << "the break's row is never shown";
  // The break moves to the next entry and sets the row to FF, which the next row step wraps to 0.
  // The FF takes up row 63's six ticks.
  EXPECT_EQ(song.Shows(0x02FF), Span(385, 390));
  EXPECT_EQ(song.Shows(0x0200), Span(391, 396));
  EXPECT_EQ(music::OrdersLeft, 2);
}

TEST(PlayerTick, TwoBreaksInOneRowSkipAnEntry) {
  Played song(Song(6, {PatternWith({{5, Break(0)}, {5, Break(1)}}), {}, {}}, {0, 1, 2, 255}), 60);
  EXPECT_EQ(song.Shows(0x0004), Span(31, 36));
  // Each break adds 2 to the high byte, from 0x00 to 0x04, so entry 1 is never played.
  EXPECT_EQ(song.Shows(0x04FF), Span(37, 42));
  EXPECT_EQ(song.Shows(0x0400), Span(43, 48));
  EXPECT_EQ(music::OrdersLeft, 1);
}

TEST(PlayerTick, ABreakWithAPatternDelayPlaysTheNextPatternAfterTheDelay) {
  Played song(Song(6, {PatternWith({{5, Break()}, {5, Delay(2)}}), {}}, {0, 1, 255}), 70);
  // A delay of 2 holds the row for 1 + 2 = 3 rows of six ticks, 37 to 54.
  EXPECT_EQ(song.Shows(0x02FF), Span(37, 54));
  EXPECT_EQ(song.Shows(0x0200), Span(55, 60));
}

TEST(PlayerTick, APatternDelayHoldsItsRowForOnePlusXRows) {
  // As in the show's own song: speed 6, SE9 on row 7.
  Played song(Song(6, {PatternWith({{7, Delay(9)}})}, {0, 255}), 120);
  EXPECT_EQ(song.Shows(0x0007), Span(49, 108));
  EXPECT_EQ(song.Shows(0x0008), Span(109, 114));
}

// Entry 1 is the 255 mark, so the first break already ends the song. A second break in the row
// moves nothing further: the position stays 0x02FF, not 0x04FF.
TEST(PlayerTick, ABreakIntoTheLastEntryEndsTheSongAtRowFF) {
  for (int breaks : {1, 2}) {
    std::initializer_list<music_testing::PlacedEntry> one = {{3, Break(0)}};
    std::initializer_list<music_testing::PlacedEntry> two = {{3, Break(0)}, {3, Break(1)}};
    Played song(Song(6, {PatternWith(breaks == 1 ? one : two)}, {0, 255}), 100);
    EXPECT_EQ(song.Shows(0x0002), Span(19, 24)) << breaks;
    EXPECT_EQ(song.Shows(0x02FF), Span(25, 100)) << breaks << ": and no further";
    EXPECT_EQ(music::OrdersLeft, 0) << breaks;
  }
}

// At speed 1, 0x02FF takes the place of row 2 on tick 4 and row 0 follows on tick 5, though the
// parameter is 0x32. Only the second pattern uses voice 4, so its running shows that row 0 was
// played.
TEST(PlayerTick, ABreakGoesToRowZeroWhateverItsParameter) {
  Played song(Song(1, {PatternWith({{2, Break(0, 0x32)}}), PatternWith({{0, {.channel = 4, .note = 0x40}}})},
                   {0, 1, 255}),
              8);
  EXPECT_EQ(song.at(4), 0x02FF);
  EXPECT_EQ(song.at(5), 0x0200);
  EXPECT_EQ(song.at(6), 0x0201);
  EXPECT_EQ(song.rig().VoiceByte(4, card_ports::kControl), 0x00) << "row 0's note played";
}

// FrameFlag rises on every second tick. QuitFlag stays set after the release, and the nine
// interrupts ended are the first six ticks and three more, one for each.
TEST(PlayerTick, CountsFramePeriodsAndSeesEscUntilItsRelease) {
  PlayerRig rig(Song(6, {{}}, {0, 255}));
  rig.Start();
  pc::Machine& machine = rig.board().machine();
  std::vector<std::uint16_t> frames;
  for (int tick = 1; tick <= 6; ++tick) {
    rig.Tick(1);
    frames.push_back(music::FrameFlag.load());
  }
  EXPECT_EQ(frames, (std::vector<std::uint16_t>{0, 1, 1, 2, 2, 3}));
  machine.PressScanCode(0x1E);  // another key
  rig.Tick(1);
  EXPECT_EQ(music::QuitFlag.load(), 0);
  machine.PressScanCode(pc::kEscMake);
  rig.Tick(1);
  EXPECT_EQ(music::QuitFlag.load(), music::kQuitValue);
  machine.PressScanCode(pc::kEscBreak);
  rig.Tick(1);
  EXPECT_EQ(music::QuitFlag.load(), music::kQuitValue) << "never cleared";
  EXPECT_EQ(machine.end_of_interrupts(), 9u);
}

// If the tick read and stored the flag in separate steps, an exchange between them would be undone
// and its count taken twice. Each increment must be taken once: 40000 ticks give 20000.
TEST(PlayerTick, FrameFlagLosesNoIncrementToTheMainThreadsExchange) {
  PlayerRig rig;  // no song: each tick only samples, publishes and counts
  constexpr int kTicks = 40000;
  std::atomic<bool> done{false};
  std::thread timer([&] {
    for (int i = 0; i < kTicks; ++i) music::PlayerTick();
    done = true;
  });
  std::uint64_t taken = 0;
  while (!done) taken += music::FrameFlag.exchange(0);
  timer.join();
  taken += music::FrameFlag.exchange(0);
  EXPECT_EQ(taken, kTicks / 2u);
}

TEST(InstallClock, TakesTheTimerVectorAndSetsFiftyTicksASecond) {
  PlayerRig rig;
  pc::Machine& machine = rig.board().machine();
  auto previous = [] {};
  machine.set_vector(pc::kTimerVector, previous);
  rig.board().logging = true;
  music::InstallClock();
  // The divisor goes out low byte first: 0x37, 0x5D is 0x5D37 = 23863, and the timer's 1193182 Hz
  // divided by it gives about 50.
  EXPECT_EQ(Describe(rig.board().log), "c 000 0000\nb 043 0034\nb 040 0037\nb 040 005D\ns 000 0000\n");
  EXPECT_EQ(machine.vector(pc::kTimerVector), &music::PlayerTick);
  EXPECT_EQ(machine.pit.mode(0), 2);

  // The host then ticks every 23863 clocks.
  const std::uint64_t installed = machine.timer_time();
  while (machine.ticks() < 3) pc::Halt();
  EXPECT_EQ(machine.timer_time(), installed + 3 * 23863);

  rig.board().log.clear();
  // All bits set beforehand let the final 0xFC show that just the lowest two are cleared.
  machine.Out8(pc::port::kSystemControl, 0xFF);
  music::RemoveClock();
  EXPECT_EQ(Describe(rig.board().log),
            "c 000 0000\ns 000 0000\n"
            "b 043 0036\nb 040 0000\nb 040 0000\n"
            "b 043 00B6\nb 042 0033\nb 042 0005\n"
            "r 061 0000\nb 061 00FC\n");
  EXPECT_EQ(machine.vector(pc::kTimerVector), static_cast<pc::InterruptHandler>(previous));
  EXPECT_EQ(machine.pit.divisor(0), 65536u);
  EXPECT_EQ(machine.pit.mode(0), 3);
  EXPECT_EQ(machine.pit.divisor(2), 1331u);
}

}  // namespace
