// The machine's timeline: each tick takes effect at its exact sample however
// the timer side is paced, a tick held while interrupts are off, and the
// bounded step a host on one clock takes.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "pc/machine.h"
#include "pc/timeline.h"
#include "pc/timing.h"
#include "support/card_ports.h"

namespace {

using namespace card_ports;  // register numbers

constexpr std::uint16_t kDivisor = 1000;  // about 1.2 kHz, many ticks in little sound
constexpr std::uint16_t kLoudest = 0xFFF0;

// The tick handler switches a voice playing a constant level on and off, so
// the sound shows the sample at which each tick took effect.
pc::Machine* ticking = nullptr;
bool loud = false;
void ToggleVoice() {
  loud = !loud;
  Select(ticking->gf1, 0);
  Write16(ticking->gf1, kVolume, loud ? kLoudest : 0);
}

class Rig : public pc::Timeline::Events {
 public:
  Rig() {
    ticking = &machine;
    loud = false;
    pc::Gf1& card = machine.gf1;
    Run(card);
    for (std::uint32_t a = 0; a < 16; ++a) Poke(card, a, 100);
    Select(card, 0);
    WriteAddress(card, kStartHigh, 0);
    WriteAddress(card, kEndHigh, 8);
    WriteAddress(card, kCurrentHigh, 0);
    Write16(card, kFrequency, 0x0400);
    Write16(card, kVolume, 0);
    Write8(card, kControl, 0x08);  // looped
    machine.set_vector(pc::kTimerVector, ToggleVoice);
    machine.Out8(pc::port::kPitControl, 0x34);
    machine.Out8(pc::port::kPitChannel0, static_cast<std::uint8_t>(kDivisor));
    machine.Out8(pc::port::kPitChannel0, static_cast<std::uint8_t>(kDivisor >> 8));
  }
  ~Rig() { ticking = nullptr; }

  void RunTick() override { machine.DeliverIrq0(); }
  void PlaySound(std::span<const std::int16_t> stereo) override { sound.insert(sound.end(), stereo.begin(), stereo.end()); }
  void ShowFrame(const pc::Retrace& retrace) override { retraces.push_back(retrace.index); }

  pc::Machine machine;
  pc::Timeline timeline{machine, *this};
  std::vector<std::int16_t> sound;
  std::vector<std::uint64_t> retraces;
};

// Frames of sound whose left level is not silent.
std::vector<bool> Sounding(const std::vector<std::int16_t>& stereo) {
  std::vector<bool> on;
  for (std::size_t i = 0; i < stereo.size(); i += 2) on.push_back(stereo[i] != 0);
  return on;
}

TEST(Timeline, EachTickTakesEffectAtItsExactSampleHoweverTheTimerSideIsPaced) {
  constexpr std::uint64_t kFrames = 4000;
  Rig stepped;
  while (stepped.sound.size() < 2 * kFrames) stepped.timeline.StepTo(UINT64_MAX);
  stepped.sound.resize(2 * kFrames);

  Rig pulled;
  std::vector<std::int16_t> buffer(2 * 512);
  while (pulled.sound.size() < 2 * kFrames) {
    pulled.timeline.RenderSound(buffer);
    pulled.sound.insert(pulled.sound.end(), buffer.begin(), buffer.end());
  }
  pulled.sound.resize(2 * kFrames);
  EXPECT_EQ(stepped.sound, pulled.sound);

  // Tick k falls at k x divisor clocks: the frames before it are the ones
  // rendered before it ran.
  const std::vector<bool> on = Sounding(stepped.sound);
  std::uint64_t changes_checked = 0;
  for (std::uint64_t k = 1; pc::AudioFramesBefore(k * kDivisor) < kFrames; ++k) {
    const auto first = static_cast<std::size_t>(pc::AudioFramesBefore(k * kDivisor));
    if (first == 0 || first == pc::AudioFramesBefore((k - 1) * kDivisor)) continue;
    EXPECT_NE(on[first - 1], on[first]) << "tick " << k << " at frame " << first;
    ++changes_checked;
  }
  EXPECT_GT(changes_checked, 100u);
}

TEST(Timeline, ATickThatFallsWhileInterruptsAreOffRunsOnceWhenTheyComeBackOn) {
  Rig rig;
  rig.machine.set_interrupts_enabled(false);
  int fell = 0;
  while (rig.machine.timer_time() < 3 * kDivisor) fell += rig.timeline.StepTo(UINT64_MAX).tick;
  EXPECT_EQ(fell, 3);
  EXPECT_EQ(rig.machine.ticks(), 0u);
  rig.timeline.EnableInterrupts();
  EXPECT_EQ(rig.machine.ticks(), 1u);
  rig.timeline.EnableInterrupts();
  EXPECT_EQ(rig.machine.ticks(), 1u);
}

TEST(Timeline, AStepStopsAtItsLimitWithTheSoundUpToThere) {
  Rig rig;
  const std::uint64_t limit = kDivisor / 2;
  const pc::Timeline::Step step = rig.timeline.StepTo(limit);
  EXPECT_EQ(step.time, limit);
  EXPECT_FALSE(step.tick);
  EXPECT_FALSE(step.retrace);
  EXPECT_EQ(rig.sound.size(), 2 * pc::AudioFramesBefore(limit));
  EXPECT_EQ(rig.timeline.NextEvent(), kDivisor);
  EXPECT_TRUE(rig.timeline.StepTo(UINT64_MAX).tick);
  EXPECT_EQ(rig.machine.ticks(), 1u);
}

TEST(Timeline, GraphicsRetracesAreAnnouncedInOrderFromTheModeSet) {
  Rig rig;
  rig.machine.set_vector(pc::kTimerVector, nullptr);
  rig.machine.SetVideoMode(0x13);
  std::vector<std::uint64_t> stepped;
  while (rig.retraces.size() < 3) {
    const pc::Timeline::Step step = rig.timeline.StepTo(UINT64_MAX);
    if (step.retrace) {
      stepped.push_back(*step.retrace);
      EXPECT_EQ(step.time, rig.machine.vga.RetraceStart(*step.retrace));
    }
  }
  EXPECT_EQ(rig.retraces, (std::vector<std::uint64_t>{0, 1, 2}));
  EXPECT_EQ(stepped, rig.retraces);
}

}  // namespace
