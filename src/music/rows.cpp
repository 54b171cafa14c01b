/*
 * Decodes packed pattern rows into immediate card writes. DecodeRow takes entries until a zero
 * byte, applies an entry's volume, and starts its note through PlayNote, which gets the pitch from
 * NoteFrequency. Commands are not carried out here, but left in ChannelCommand and ChannelInfo.
 * The pitch depends on MiddleCRate and MixRate, so the module must be loaded and a nonzero mix
 * rate chosen before a row is played.
 */
#include "music/rows.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "music/clock.h"
#include "music/gus.h"
#include "music/loader.h"

namespace music {

const std::array<std::uint16_t, 108> PeriodTable = {
    27392, 25856, 24384, 23040, 21696, 20480, 19328, 18240, 17216, 16256, 15360, 14496,  //
    13696, 12928, 12192, 11520, 10848, 10240, 9664,  9120,  8608,  8128,  7680,  7248,   //
    6848,  6464,  6096,  5760,  5424,  5120,  4832,  4560,  4304,  4064,  3840,  3624,   //
    3424,  3232,  3048,  2880,  2712,  2560,  2416,  2280,  2152,  2032,  1920,  1812,   //
    1712,  1616,  1524,  1440,  1356,  1280,  1208,  1140,  1076,  1016,  960,   906,    //
    856,   808,   762,   720,   678,   640,   604,   570,   538,   508,   480,   453,    //
    428,   404,   381,   360,   339,   320,   302,   285,   269,   254,   240,   226,    //
    214,   202,   190,   180,   170,   160,   151,   143,   135,   127,   120,   113,    //
    107,   101,   95,    90,    85,    80,    75,    71,    67,    63,    60,    56,     //
};

namespace {

constexpr std::uint8_t kChannelBits = 0x1F;
constexpr std::uint8_t kHasNote = 0x20;
constexpr std::uint8_t kHasVolume = 0x40;
constexpr std::uint8_t kHasCommand = 0x80;
constexpr std::uint8_t kLastNote = 0xE0;  // above: note off or no note
constexpr std::uint8_t kNoVolume = 0xFF;
constexpr std::uint8_t kFullVolume = 64;

constexpr std::uint32_t kStandardRate = 8363;
constexpr std::uint32_t kPeriodClock = 14318180;
constexpr std::uint32_t kStepOne = 512;

class RowReader {
 public:
  RowReader(std::span<const std::uint8_t> pattern, std::uint16_t position)
      : pattern_(pattern), position_(position) {}
  std::uint8_t Next() { return ByteAt(pattern_, position_++); }
  std::uint16_t position() const { return static_cast<std::uint16_t>(position_); }

 private:
  std::span<const std::uint8_t> pattern_;
  // Wider than the 16-bit offsets, so reading runs on past 65535 instead of jumping back to the
  // start.
  std::size_t position_;
};

}  // namespace

std::uint16_t DecodeRow(std::span<const std::uint8_t> pattern, std::uint16_t position) {
  RowReader row(pattern, position);
  for (;;) {
    // The bytes 63 40 01 30 00 (hex) are channel 3 with note 0x40, instrument 1 and volume 48,
    // then the row's end.
    const std::uint8_t what = row.Next();
    if (what == 0) return row.position();
    // Ranges over 0 to 31, beyond ChannelCount, so the arrays it indexes need 32 entries.
    const int channel = what & kChannelBits;

    bool has_note = false;
    std::uint8_t note = 0;
    std::uint8_t instrument = 0;
    if ((what & kHasNote) != 0) {
      note = row.Next();
      instrument = row.Next();
      if (note > kLastNote) {  // the entry is passed over whole
        // These bytes are read though unused, so that the next read lands on the next entry's
        // first byte.
        if ((what & kHasVolume) != 0) row.Next();
        if ((what & kHasCommand) != 0) {
          row.Next();
          row.Next();
        }
        continue;
      }
      has_note = true;
    }
    // Empty differs from 0: a given 0 silences the voice, while an empty volume becomes 64 if a
    // note starts and otherwise changes nothing.
    std::optional<std::uint8_t> volume;
    if ((what & kHasVolume) != 0) {
      const std::uint8_t value = row.Next();
      if (value != kNoVolume) volume = value;
    }
    if ((what & kHasCommand) != 0) {
      ChannelCommand[static_cast<std::size_t>(channel)] = row.Next();
      ChannelInfo[static_cast<std::size_t>(channel)] = row.Next();
    }

    // Instrument 0 (none given) and numbers past the tables start nothing;
    // those past the loaded ones play their empty entries, which silences
    // the voice.
    const bool starts = has_note && instrument >= 1 && instrument <= kMaxInstruments;
    // Volume comes before the note, because GusStartVoice restarts the voice at its current
    // volume.
    if (volume) {
      GusSetVolume(channel, *volume);
    } else if (starts) {
      GusSetVolume(channel, kFullVolume);
    }
    if (starts) PlayNote(channel, note, instrument - 1);
  }
}

void PlayNote(int channel, std::uint8_t note, int instrument) {
  // The pitch must be set before the restart. Note byte 0 keeps the voice's last pitch, so the
  // first period in the table is not reached from here.
  if (note != 0) GusSetFrequency(channel, NoteFrequency(note, instrument));
  GusStartVoice(channel, instrument);
}

// Scales the note's period by the instrument's rate, turns it into hertz, then into steps of 1/512
// sample per output sample. Note 0x40 has index 48 and period 1712; at rate 8363 that is 8363 Hz,
// and with a MixRate of 44100 q is 97 and the result 194.
std::uint16_t NoteFrequency(std::uint8_t note, int instrument) {
  // Note bytes past octave 8's B play that B; a rate of 0 counts as the standard rate.
  const std::size_t index = std::min<std::size_t>((note >> 4) * 12u + (note & 0x0Fu), PeriodTable.size() - 1);
  const std::uint32_t stored_rate = MiddleCRate[static_cast<std::size_t>(instrument)];
  const std::uint32_t rate = stored_rate != 0 ? stored_rate : kStandardRate;
  // The smallest period is 56 * 8363 / 65535 = 7: never 0, and hz * 512
  // stays within 32 bits.
  const std::uint32_t period = PeriodTable[index] * kStandardRate / rate;
  const std::uint32_t hz = kPeriodClock / period;
  // Adding half of MixRate rounds to the nearest step instead of down.
  const std::uint32_t q = (hz * kStepOne + MixRate / 2) / MixRate;
  return static_cast<std::uint16_t>(2 * q);
}

}  // namespace music
