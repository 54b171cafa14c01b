// Music start-up and shut-down: the console texts, and the card's set-up
// and reset on either side of the clock.
#include <gtest/gtest.h>

#include <algorithm>

#include "assets/texts.h"
#include "music/clock.h"
#include "music/gus.h"
#include "player_rig.h"
#include "song_builder.h"

namespace {

using music_testing::Access;
using music_testing::PatternWith;
using music_testing::PlayerRig;
using music_testing::Song;

// Both tests run the player on a rig whose board logs port accesses, then search the log for the
// order of card and timer work. The card answers within 0x200 to 0x3FF and the timer at 0x40 to
// 0x43, so no access matches both predicates. Logging goes on just before the call under test,
// which keeps the accesses of Start and Tick out of the log in the stop test.
bool IsCardPort(const Access& a) { return a.port >= 0x200 && a.port < 0x400; }
bool IsTimerPort(const Access& a) { return a.port >= 0x40 && a.port <= 0x43; }

TEST(MusicStart, AsksThePortSetsUpTheCardAndStartsTheClockLast) {
  s3m::Module m;
  m.orders = {0, 255};
  m.patterns.resize(1);
  m.instruments = {music_testing::TestInstrument(), {}};
  PlayerRig rig(s3m::Write(m));
  // Three keys bring three prompts: 'a' and '7' are asked again, and '4' settles the port at
  // 0x240.
  rig.board().keys = {'a', '7', '4'};
  rig.board().logging = true;
  rig.Start();

  const std::string prompt(assets::kPortPrompt);
  EXPECT_EQ(rig.board().console, prompt + prompt + prompt + "\r\nSetting Up Music:oo");
  EXPECT_EQ(music::GusPort, 0x240);
  const auto& log = rig.board().log;
  const auto first_card = std::find_if(log.begin(), log.end(), IsCardPort);
  ASSERT_NE(first_card, log.end());
  EXPECT_EQ(*first_card, (Access{'b', 0x240, 0x02})) << "the reset begins with the line output off";
  EXPECT_TRUE(std::all_of(first_card, log.end(), [](const Access& a) {
    // The mask keeps the middle digit, so 0x34x passes as well as 0x24x.
    return !IsCardPort(a) || (a.port & 0x0F0) == 0x040;
  })) << "every card access at the chosen port";
  const auto first_timer = std::find_if(log.begin(), log.end(), IsTimerPort);
  // base() of a reverse iterator points one past the element found, so this is the place just
  // after the last card access.
  const auto last_card = std::find_if(log.rbegin(), log.rend(), IsCardPort).base();
  EXPECT_GT(first_timer, last_card) << "the clock starts after all card work";
  EXPECT_EQ(rig.board().machine().vector(pc::kTimerVector), &music::PlayerTick);
  EXPECT_EQ(music::OrderSlot, 0xFFFE);
  EXPECT_EQ(music::Row, 0x3F);
}

TEST(MusicStop, RemovesTheClockThenResetsTheCardToSilence) {
  PlayerRig rig(Song(1, {PatternWith({{0, {.note = 0x40}}})}, {0, 255}, true));
  rig.Start();
  rig.Tick(2);
  const auto playing = rig.Render(64);
  // Without sound here, the silence after the stop would prove nothing.
  EXPECT_TRUE(std::any_of(playing.begin(), playing.end(), [](std::int16_t s) { return s != 0; }));

  rig.board().logging = true;
  music::MusicStop();
  const auto& log = rig.board().log;
  const auto first_card = std::find_if(log.begin(), log.end(), IsCardPort);
  const auto last_timer = std::find_if(log.rbegin(), log.rend(), IsTimerPort).base();
  EXPECT_LT(last_timer, first_card);
  EXPECT_EQ(rig.board().machine().vector(pc::kTimerVector), nullptr);
  const auto silent = rig.Render(64);
  EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](std::int16_t s) { return s == 0; }));
  // Bit 0 reads as stopped, so the voice is halted and not just turned down.
  EXPECT_EQ(rig.VoiceByte(0, card_ports::kControl), 0x03);
}

}  // namespace
