// The emulated GF1 as a synthesiser: short renders through its own ports.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "support/card_ports.h"
#include "pc/gf1.h"

namespace {

using namespace card_ports;  // register numbers

// Octave 15 with the mantissa full: (256 + 0xFF) / 512, just under full scale.
constexpr std::uint16_t kLoudest = 0xFFF0;

// What Play writes for one voice. Positions are whole byte addresses, and the end is the first
// byte past the sample: 0x1000 to 0x1020 is 32 bytes.
struct Voice {
  std::uint32_t start = 0;       // loop start
  std::uint32_t end = 0;
  std::uint32_t current = 0;
  bool looped = true;
  std::uint16_t frequency = 0x0400;  // one sample a frame
  std::uint16_t volume = kLoudest;
  std::uint8_t pan = 0;
};

// A card out of reset with its output on, driven through its ports.
class Synth {
 public:
  Synth() { Run(card); }

  // Takes no voice: a register that belongs to a voice goes to the one selected last.
  void Reg8(std::uint8_t reg, std::uint8_t value) { Write8(card, reg, value); }
  std::uint16_t Read16(int voice, std::uint8_t reg) { return ReadWord(card, voice, reg); }
  std::uint8_t Read8(int voice, std::uint8_t reg) { return ReadByte(card, voice, reg); }
  // Samples are signed, stored as two's complement bytes at consecutive addresses: -96 becomes
  // 0xA0.
  void Poke(std::uint32_t address, const std::vector<int>& samples) {
    for (int s : samples) card_ports::Poke(card, address++, static_cast<std::uint8_t>(s));
  }
  // The voice is selected first because the writes after it don't name one. Control comes last,
  // since it sets the voice going (0x08 loops, 0x00 plays once) and must find the positions, step,
  // volume and pan in place.
  void Play(int v, const Voice& voice) {
    Select(card, v);
    WriteAddress(card, kStartHigh, voice.start);
    WriteAddress(card, kEndHigh, voice.end);
    WriteAddress(card, kCurrentHigh, voice.current);
    Write16(card, kFrequency, voice.frequency);
    Write16(card, kVolume, voice.volume);
    Write8(card, kPan, voice.pan);
    Write8(card, kControl, voice.looped ? 0x08 : 0x00);
  }
  std::vector<std::int16_t> Render(int frames) {
    std::vector<std::int16_t> out(2 * static_cast<std::size_t>(frames));
    card.Render(out);
    return out;
  }

  pc::Gf1 card;
};

std::int16_t Left(const std::vector<std::int16_t>& out, int frame) { return out[2 * static_cast<std::size_t>(frame)]; }
std::int16_t Right(const std::vector<std::int16_t>& out, int frame) { return out[2 * static_cast<std::size_t>(frame) + 1]; }

// The high half comes first, then the low one, so a loop over the wave rises through zero once, at
// the wrap.
std::vector<int> Square(int half, int level) {
  std::vector<int> wave(2 * static_cast<std::size_t>(half), -level);
  std::fill(wave.begin(), wave.begin() + half, level);
  return wave;
}

// Plays a looped 32-byte square on voice 0 and returns the left channel.
std::vector<std::int16_t> SquareRender(std::uint16_t frequency, int frames) {
  Synth synth;
  synth.Poke(0x1000, Square(16, 96));
  synth.Play(0, {.start = 0x1000, .end = 0x1020, .current = 0x1000, .frequency = frequency});
  return synth.Render(frames);
}

TEST(Gf1Voice, ALoopedSquareRepeatsAtTheStepsPeriod) {
  // The step is the frequency control / 1024 bytes a frame.
  for (int fc : {0x0100, 0x0200, 0x0400, 0x0800, 0x0C00, 0x00C2}) {
    // 0x0400 steps one byte a frame and repeats every 32 frames; 0x00C2, 194, steps about 0.19
    // bytes and repeats every 168.9.
    const auto out = SquareRender(static_cast<std::uint16_t>(fc), 44100);
    std::vector<int> rises;
    for (int f = 1; f < 44100; ++f) {
      if (Left(out, f - 1) < 0 && Left(out, f) >= 0) rises.push_back(f);
    }
    ASSERT_GE(rises.size(), 2u) << fc;
    // A rise can only fall on a whole frame, so a single period is off by up to a frame. The mean
    // over the whole second evens that out: n rises enclose n - 1 periods.
    const double period = double(rises.back() - rises.front()) / double(rises.size() - 1);
    EXPECT_NEAR(period, 32.0 * 1024.0 / fc, 0.002 * 32.0 * 1024.0 / fc) << fc;
  }
}

TEST(Gf1Voice, InterpolatesLinearlyOnTheFraction) {
  // A ramp from 0 to 64 stepped in quarters passes through 16, 32 and 48.
  Synth ramp;
  ramp.Poke(0x100, {0, 64});
  // The step of 0x0100 is a quarter of a byte, so frames 0 to 3 stand at 0, 16, 32 and 48.
  ramp.Play(0, {.start = 0x100, .end = 0x102, .current = 0x100, .looped = false, .frequency = 0x0100});
  const auto out = ramp.Render(4);
  for (int level : {16, 32, 48}) {
    // The reference is a constant sample on a card of its own at the same volume and pan. Both go
    // through the same scaling, so the comparison needs no knowledge of the gain; level / 16 is
    // the frame at which the ramp gets there.
    Synth flat;
    flat.Poke(0x100, {level, level});
    flat.Play(0, {.start = 0x100, .end = 0x101, .current = 0x100});
    EXPECT_EQ(Left(out, level / 16), Left(flat.Render(1), 0)) << level;
  }
}

TEST(Gf1Voice, VolumeWordsFollowTheStraightLineOctaveLaw) {
  // 0xFA38 is 0xFA3: octave 15, (256 + 0xA3) / 512; 0xE859 is 0xE85: octave
  // 14, (256 + 0x85) / 1024. Their ratio is 838 / 389.
  auto level = [](std::uint16_t volume) {
    Synth synth;
    synth.Poke(0x10, {100, 100});
    synth.Play(0, {.start = 0x10, .end = 0x11, .current = 0x10, .volume = volume});
    return Left(synth.Render(1), 0);
  };
  // 419 / 512 over 389 / 1024 is 838 / 389, about 2.154. The ratio cancels the output gain, which
  // the next check brings in.
  EXPECT_NEAR(double(level(0xFA38)) / level(0xE859), 838.0 / 389.0, 0.01);
  EXPECT_NEAR(level(0xFA38), 100 * 256 * 419.0 / 512 * pc::Gf1::kOutputGain / 256, 2);
}

TEST(Gf1Voice, EachPanPositionGivesItsLeftAndRightLevels) {
  // A constant full-scale sample at the loudest volume. Position p takes a
  // log-volume offset off each side (0 at the near side, the most at 15
  // away); position 15 silences the left altogether, 0 the right.
  struct Levels {
    std::uint8_t pan;
    std::int16_t left, right;
  };
  // The table mirrors itself: the left level at position p is the right one at 15 - p. No position
  // is an exact middle, 7 and 8 being 23514 against 22026 and the reverse.
  const Levels table[] = {
      {0, 30420, 0},         {1, 29646, 7947},   {2, 28872, 11757},  {3, 27979, 13989},
      {4, 27027, 15894},     {5, 25955, 18335},  {6, 24824, 20359},  {7, 23514, 22026},
      {8, 22026, 23514},     {9, 20359, 24824},  {10, 18335, 25955}, {11, 15894, 27027},
      {12, 13989, 27979},    {13, 11757, 28872}, {14, 7947, 29646},  {15, 0, 30420},
  };
  for (const Levels& expected : table) {
    Synth synth;
    synth.Poke(0x10, {127, 127});
    synth.Play(0, {.start = 0x10, .end = 0x11, .current = 0x10, .pan = expected.pan});
    const auto out = synth.Render(4);
    for (int f = 0; f < 4; ++f) {
      EXPECT_EQ(Left(out, f), expected.left) << "pan " << int{expected.pan} << " frame " << f;
      EXPECT_EQ(Right(out, f), expected.right) << "pan " << int{expected.pan} << " frame " << f;
    }
  }
}

TEST(Gf1Voice, AOneShotSampleStopsAtItsEnd) {
  Synth synth;
  synth.Poke(0x200, std::vector<int>(100, 50));
  // 0x200 + 100 is 0x264, so at one byte a frame frames 0 to 99 sound and frame 100 is the first
  // silent one.
  synth.Play(3, {.start = 0x200, .end = 0x264, .current = 0x200, .looped = false});
  const auto out = synth.Render(120);
  EXPECT_NE(Left(out, 99), 0);
  EXPECT_EQ(Left(out, 100), 0);
  EXPECT_EQ(Left(out, 119), 0);
  EXPECT_EQ(synth.Read8(3, kControl) & 0x01, 0x01) << "stopped";
  // A position holds the address above nine fraction bits, so its high word is the address shifted
  // by 9 - 16, or right by 7.
  EXPECT_EQ(synth.Read16(3, kCurrentHigh), 0x264 >> 7);
}

TEST(Gf1Voice, ALoopContinuesAtLoopStartPlusTheOvershoot) {
  // Memory is left unfilled, as the test looks at the position and not at the sound.
  Synth synth;
  // Three bytes a frame from 10 with the end at 20: 10, 13, 16, 19, then 22 is 12.
  synth.Play(0, {.start = 10, .end = 20, .current = 10, .frequency = 0x0C00});
  synth.Render(4);
  // The register after the high word holds the low one. Joined, they keep the nine fraction bits,
  // so address 12 reads as 12 * 512 = 6144.
  const std::uint32_t position = std::uint32_t{synth.Read16(0, kCurrentHigh)} << 16 | synth.Read16(0, kCurrentHigh + 1);
  EXPECT_EQ(position, 12u << 9);
}

TEST(Gf1Mixer, RunsAt617400OverTheActiveVoicesHoldingEachFrame) {
  std::vector<int> ramp;
  // Neighbouring bytes differ, and so do the last and the first, so a step to the next byte shows
  // as a change in the output.
  for (int i = 0; i < 128; ++i) ramp.push_back(i);
  for (int voices : {14, 20, 28, 32}) {
    Synth synth;
    // The register takes the count less one under two set top bits: 14 voices are 0xCD, 32 are
    // 0xDF.
    synth.Reg8(kActiveVoices, static_cast<std::uint8_t>(0xC0 | (voices - 1)));
    synth.Poke(0, ramp);
    synth.Play(0, {.start = 0, .end = 128, .current = 0});
    const auto out = synth.Render(44100);
    int changes = 0;
    for (int f = 1; f < 44100; ++f) changes += Left(out, f) != Left(out, f - 1);
    // 14 voices give 44100 steps a second, a change on every frame; 28 give 22050, so a value is
    // held for two frames. The margin of 1 covers the first frame, which has none before it to
    // differ from.
    EXPECT_NEAR(changes, 617400 / voices, 1) << voices;
  }
}

TEST(Gf1Mixer, SaturatesInsteadOfWrapping) {
  for (int level : {-128, 127}) {
    Synth synth;
    synth.Reg8(kActiveVoices, 0xDF);  // 32 voices
    synth.Poke(0, {level, level});
    // One such voice alone reaches about 30420 on the left at the positive level, so 32 in phase
    // go far past 16 bits, where wrapping could flip the sign.
    for (int v = 0; v < 32; ++v) synth.Play(v, {.start = 0, .end = 1, .current = 0});
    const auto out = synth.Render(8);
    EXPECT_EQ(Left(out, 7), level < 0 ? -32768 : 32767);
  }
}

TEST(Gf1Mixer, TenLoudestVoicesInPhaseSaturateWithoutWrapping) {
  for (int level : {-128, 127}) {
    Synth synth;
    synth.Poke(0, {level, level});
    for (int v = 0; v < 10; ++v) {
      // Pans 4 and 12 alternate, so both sides get five near voices and five far ones, and the
      // near five alone are past the 16-bit limit.
      synth.Play(v, {.start = 0, .end = 1, .current = 0, .volume = 0xFA38, .pan = static_cast<std::uint8_t>(v % 2 ? 12 : 4)});
    }
    const auto out = synth.Render(1);
    for (std::int16_t side : {Left(out, 0), Right(out, 0)}) EXPECT_EQ(side, level < 0 ? -32768 : 32767);
  }
}

TEST(Gf1Card, SoundsOnlyOutOfResetWithTheLineOutputOn) {
  pc::Gf1 card;  // at power-up: held in reset, line output off
  Synth driver;
  // Puts the power-up card under the driver, so the same helpers can write to it, and keeps the
  // running one aside.
  std::swap(driver.card, card);
  auto setup = [&] {
    driver.Poke(0, {100, 100});
    driver.Play(0, {.start = 0, .end = 1, .current = 0});
  };
  setup();
  EXPECT_EQ(Left(driver.Render(2), 1), 0);
  std::swap(driver.card, card);  // back to the running card
  // Needed again, since the samples and registers written before went to the other card.
  setup();
  driver.card.Write8(0x000, 0x02);  // line output off
  EXPECT_EQ(Left(driver.Render(2), 1), 0);
  // The voice isn't set up again: turning the line output back on is enough to hear it.
  driver.card.Write8(0x000, 0x00);
  EXPECT_NE(Left(driver.Render(2), 1), 0);
  driver.Reg8(kReset, 0);  // into reset: every voice stops and goes quiet
  EXPECT_EQ(driver.Read8(0, kControl) & 0x01, 0x01);
  EXPECT_EQ(driver.Read16(0, kVolume), 0);
  EXPECT_EQ(driver.Read8(0, kPan), 7);
}

TEST(Gf1Card, MemoryPortReadsAndWritesAtTheAddressWithoutStepping) {
  Synth synth;
  Write16(synth.card, kMemoryLow, 0x2345);
  synth.Reg8(kMemoryHigh, 0x1F);  // bits 16-19 count: 0xF2345
  // Both writes go to the same address, so the second replaces the first; a port that stepped
  // would have left 0x22 at 0xF2346.
  synth.card.Write8(0x107, 0x11);
  synth.card.Write8(0x107, 0x22);
  EXPECT_EQ(synth.card.Read8(0x107), 0x22);
  EXPECT_EQ(synth.card.Peek(0xF2345), 0x22);
  EXPECT_EQ(synth.card.Peek(0xF2346), 0x00);
}

TEST(Gf1Card, SixteenBitRegistersTakeALowThenHighBytePair) {
  Synth synth;
  // Port 0x102 selects the voice and 0x103 the register; 0x104 then takes the low data byte and
  // 0x105 the high one, giving 0x1234.
  synth.card.Write8(0x102, 9);
  synth.card.Write8(0x103, kFrequency);
  synth.card.Write8(0x104, 0x34);
  synth.card.Write8(0x105, 0x12);
  EXPECT_EQ(synth.Read16(9, kFrequency), 0x1234);
  synth.card.Write8(0x103, kPan);
  synth.card.Write16(0x104, 0x0B00);  // an 8-bit register takes the high byte
  EXPECT_EQ(synth.Read8(9, kPan), 0x0B);
}

// Ten voices on looped and one-shot ramps, some ending within the render.
pc::Gf1 BusyCard() {
  // Built from fixed formulas, so that each call returns a card in the same state and two renders
  // can be compared.
  pc::Gf1 card;
  card_ports::Run(card);
  for (std::uint32_t a = 0; a < 4096; ++a) Poke(card, a, static_cast<std::uint8_t>(a * 7 + a / 13));
  for (int v = 0; v < 10; ++v) {
    const auto start = static_cast<std::uint32_t>(300 * v);
    Select(card, v);
    WriteAddress(card, kStartHigh, start);
    // Lengths run from 40 bytes on voice 0 to 913 on voice 9, and the steps from about 0.33 to
    // 3.03 bytes a frame.
    WriteAddress(card, kEndHigh, start + 40 + 97 * static_cast<std::uint32_t>(v));
    WriteAddress(card, kCurrentHigh, start);
    Write16(card, kFrequency, static_cast<std::uint16_t>(0x0150 + 0x0133 * v));
    Write16(card, kVolume, static_cast<std::uint16_t>(0xD000 + 0x0280 * v));
    Write8(card, kPan, static_cast<std::uint8_t>(v % 2 ? 12 : 4));
    // Voices 0, 3, 6 and 9 play once. Voice 0 is done after about 122 frames and voice 9 after
    // about 302, early in the 5000 rendered.
    Write8(card, kControl, v % 3 == 0 ? 0x00 : 0x08);
  }
  return card;
}

TEST(Gf1Mixer, RendersTheSameInPiecesOfAnySize) {
  constexpr std::size_t kFrames = 5000;
  pc::Gf1 whole = BusyCard();
  std::vector<std::int16_t> expected(2 * kFrames);
  whole.Render(expected);
  // Sizes on both sides of 256, down to a single frame, and some that don't divide 5000, so that
  // pieces end at many different points of a loop.
  for (std::size_t piece : {1u, 7u, 255u, 256u, 257u, 1024u}) {
    pc::Gf1 card = BusyCard();
    std::vector<std::int16_t> out(2 * kFrames);
    for (std::size_t at = 0; at < kFrames; at += piece) {
      // The last piece may be short: 1024 goes in four times and leaves 904 frames.
      const std::size_t n = std::min(piece, kFrames - at);
      card.Render(std::span(out).subspan(2 * at, 2 * n));
    }
    ASSERT_EQ(out, expected) << "pieces of " << piece;
  }
}

TEST(Gf1Voice, TheLastByteOfCardMemoryInterpolatesTowardTheFirst) {
  // The same two bytes at the top and bottom of memory and in the middle,
  // played from half way between them, sound the same.
  auto play_from = [](std::uint32_t address, std::uint32_t next_address) {
    pc::Gf1 card;
    card_ports::Run(card);
    Poke(card, next_address, 0x90);
    Poke(card, address, 0x30);
    Select(card, 0);
    WriteAddress(card, kStartHigh, address);
    WriteAddress(card, kEndHigh, address + 1);
    WriteAddress(card, kCurrentHigh, address);
    // Replaces the low word of the position to add the fraction, 0x100 of 512, half a byte. With a
    // frequency of 0 the voice then stays there.
    Write16(card, kCurrentHigh + 1, static_cast<std::uint16_t>(address << 9 | 0x100));
    Write16(card, kFrequency, 0);
    Write16(card, kVolume, 0xF000);
    Write8(card, kControl, 0x08);
    std::vector<std::int16_t> out(2);
    card.Render(out);
    return out;
  };
  // Half way between 0x30 (48) and 0x90 (-112) is -32, at the top of memory as in the middle.
  EXPECT_EQ(play_from(pc::Gf1::kMemoryBytes - 1, 0), play_from(0x40000, 0x40001));
  // With the second byte poked elsewhere, 0x40001 is still 0 and the half-way value is 24 instead.
  EXPECT_NE(play_from(0x40000, 0x40001), play_from(0x40000, 0x50000)) << "the next byte counts";
}

TEST(Gf1Voice, SteppingPastTheTopOfCardMemoryGoesOnFromAddressZero) {
  pc::Gf1 card;
  card_ports::Run(card);
  // Two bytes below the size, so that the first step of two lands exactly on address 0.
  const std::uint32_t top = pc::Gf1::kMemoryBytes - 2;
  for (const auto& [address, value] : {std::pair{top, 0x20}, {0u, 0x40}, {2u, 0x60}, {4u, 0x7F}}) {
    Poke(card, address, static_cast<std::uint8_t>(value));
  }
  Select(card, 0);
  WriteAddress(card, kStartHigh, 0);
  WriteAddress(card, kEndHigh, pc::Gf1::kMemoryBytes - 1);  // the end lies past the step's landing
  WriteAddress(card, kCurrentHigh, top);
  Write16(card, kFrequency, 0x0800);  // two bytes a frame
  Write16(card, kVolume, 0xF000);
  Write8(card, kControl, 0x08);
  std::vector<std::int16_t> out(8);
  card.Render(out);
  // Louder byte by byte: the top byte, then bytes 0, 2 and 4.
  EXPECT_GT(out[0], 0);
  // Left samples are the even entries. A voice that stopped or stuck at the top would break the
  // strict rise.
  EXPECT_LT(out[0], out[2]);
  EXPECT_LT(out[2], out[4]);
  EXPECT_LT(out[4], out[6]);
}

// Random voices over random bytes at the bottom and the top of memory,
// played by two cards at once, one mixing on the portable loop: positions
// with fractions, ends before and after the current position, looped and
// one-shot voices (the unmodelled bidirectional bit set on some), steps from
// none to far past what the lanes take, every volume and pan, 14 to 32
// active voices, renders of any length, and voices changed between them.
TEST(Gf1Mixer, EveryMixPathMixesAsThePortableLoop) {
  constexpr std::uint32_t kRegion = 4096;
  const auto paths = pc::AvailableMixPaths();
  if (paths.size() < 2) GTEST_SKIP() << "this processor has no lanes";
  // The portable loop is first in the list and serves as the reference, so the comparison starts
  // at the second path.
  for (const pc::MixPath path : paths.subspan(1)) {
    // Seeded anew for each path, so they all get the same voices and a failing round can be
    // repeated.
    std::mt19937 random(1234);
    // Gives 0 to below - 1. below must be at least 1, or the subtraction wraps.
    auto number = [&random](std::uint32_t below) { return std::uniform_int_distribution<std::uint32_t>(0, below - 1)(random); };
    pc::Gf1 reference(pc::MixPath::kPortable);
    pc::Gf1 card(path);
    // Random values have to be drawn before this is called. Drawn inside write, they would differ
    // between the two cards, and so would the sound.
    auto both = [&](const std::function<void(pc::Gf1&)>& write) {
      write(reference);
      write(card);
    };
    both([](pc::Gf1& c) { card_ports::Run(c); });
    for (std::uint32_t a = 0; a < kRegion; ++a) {
      const auto low = static_cast<std::uint8_t>(number(256));
      const auto high = static_cast<std::uint8_t>(number(256));
      both([&](pc::Gf1& c) {
        Poke(c, a, low);
        Poke(c, pc::Gf1::kMemoryBytes - kRegion + a, high);
      });
    }
    // A byte address above a nine-bit fraction, the form in which the position registers hold it.
    auto position = [&](std::uint32_t region_start) { return (region_start + number(kRegion)) << 9 | number(512); };
    auto set_voice = [&](int v) {
      const std::uint32_t region = number(2) == 0 ? 0 : pc::Gf1::kMemoryBytes - kRegion;
      const std::uint32_t start = position(region), end = position(region), current = position(region);
      static constexpr std::uint16_t kFastFrequencies[] = {0, 2047, 2048, 2049, 2050, 4096, 0x8000, 0xFFFF};
      // Three times in four a step under 1.5 bytes a frame; otherwise one from the table, which
      // stands still, sits close around two bytes a frame or goes up to nearly 64.
      const auto frequency = static_cast<std::uint16_t>(number(4) != 0 ? number(1536) : kFastFrequencies[number(8)]);
      const auto volume = static_cast<std::uint16_t>(number(0xF000));
      const auto pan = static_cast<std::uint8_t>(number(16));
      static constexpr std::uint8_t kControls[] = {0x00, 0x08, 0x18, 0x10, 0x03};
      const std::uint8_t control = kControls[number(5)];
      both([&](pc::Gf1& c) {
        Select(c, v);
        // Written as two raw words and not through WriteAddress, so that the start, end and
        // current position all carry fractions.
        for (const auto& [reg, value] : {std::pair{kStartHigh, start}, {kEndHigh, end}, {kCurrentHigh, current}}) {
          Write16(c, reg, static_cast<std::uint16_t>(value >> 16));
          Write16(c, static_cast<std::uint8_t>(reg + 1), static_cast<std::uint16_t>(value));
        }
        Write16(c, kFrequency, frequency);
        Write16(c, kVolume, volume);
        Write8(c, kPan, pan);
        Write8(c, kControl, control);
      });
    };
    for (int round = 0; round < 200; ++round) {
      // The register holds the count less one: 13 to 31 here.
      const auto active = static_cast<std::uint8_t>(13 + number(19));
      both([&](pc::Gf1& c) { Write8(c, kActiveVoices, active); });
      for (int v = 0; v < pc::Gf1::kVoices; ++v) {
        // The first round sets up every voice. Later about one in four changes and the rest go on
        // from where the last render left them, so a small difference in state carries into later
        // rounds.
        if (round == 0 || number(4) == 0) set_voice(v);
      }
      std::vector<std::int16_t> expected(2 * (1 + number(3000)));
      std::vector<std::int16_t> out(expected.size());
      reference.Render(expected);
      card.Render(out);
      ASSERT_EQ(out, expected) << pc::MixPathName(path) << ", round " << round;
      for (int v = 0; v < pc::Gf1::kVoices; ++v) {
        // Equal sound isn't enough: a silent voice, or one standing at the end of a render, could
        // differ in position or in its stopped bit without being heard yet.
        ASSERT_EQ(ReadWord(card, v, kCurrentHigh + 1), ReadWord(reference, v, kCurrentHigh + 1)) << "voice " << v;
        ASSERT_EQ(ReadWord(card, v, kCurrentHigh), ReadWord(reference, v, kCurrentHigh)) << "voice " << v;
        ASSERT_EQ(ReadByte(card, v, kControl), ReadByte(reference, v, kControl)) << "voice " << v;
      }
    }
  }
}

}  // namespace
