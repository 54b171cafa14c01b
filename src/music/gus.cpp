/*
 * Drives the sound card through ports counted from GusPort, which must be set before the routines
 * that touch the card are called. A register is reached in two steps, its number to the select
 * port and then its value to a data port, and voice registers act on the voice selected last.
 * GusReset brings the card to a known silent state and leaves UploadAddress at 0; samples then go
 * up through GusUpload, and voices are started from the loader's tables of addresses and loop
 * modes.
 */
#include "music/gus.h"

#include <algorithm>

#include "assets/texts.h"
#include "music/loader.h"
#include "pc/board.h"

namespace music {

std::uint16_t GusPort = 0;
std::uint8_t ActiveVoices = 0;
std::uint32_t MixRate = 44100;  // the rate of 14 voices, until SelectMixRate
std::uint32_t UploadAddress = 0;

// Indexed by the number of voices mixed less 14. The entries are 617400 divided by that number,
// rounded down: 44100 for 14 voices, 19293 for 32.
const std::array<std::uint32_t, 19> MixRateTable = {
    44100, 41160, 38587, 36317, 34300, 32494, 30870, 29400, 28063, 26843,
    25725, 24696, 23746, 22866, 22050, 21289, 20580, 19916, 19293,
};

// Volume words for indices 0 to 64. The scale is logarithmic, so the steps shrink towards the top:
// 0xA0DE to 0xAB52 near the bottom, 0xFA38 to 0xFA9E at the end.
const std::array<std::uint16_t, 65> VolumeTable = {
    0x1500, 0xA0DE, 0xAB52, 0xB2BD, 0xB87E, 0xBD31, 0xC12B, 0xC49C,  //
    0xC7A5, 0xCA5D, 0xCCD2, 0xCF10, 0xD120, 0xD309, 0xD4D1, 0xD67B,  //
    0xD80B, 0xD984, 0xDAE9, 0xDC3B, 0xDD7D, 0xDEB0, 0xDFD6, 0xE0EF,  //
    0xE1FC, 0xE2FF, 0xE3F8, 0xE4E8, 0xE5D0, 0xE6AF, 0xE788, 0xE859,  //
    0xE924, 0xE9E9, 0xEAA9, 0xEB63, 0xEC18, 0xECC8, 0xED73, 0xEE1A,  //
    0xEEBD, 0xEF5C, 0xEFF7, 0xF08F, 0xF123, 0xF1B5, 0xF242, 0xF2CD,  //
    0xF356, 0xF3DB, 0xF45E, 0xF4DE, 0xF55B, 0xF5D7, 0xF650, 0xF6C7,  //
    0xF73C, 0xF7AE, 0xF81F, 0xF88E, 0xF8FB, 0xF967, 0xF9D0, 0xFA38,  //
    0xFA9E,
};

namespace {

// Port offsets from GusPort.
constexpr std::uint16_t kMixControl = 0x000;
constexpr std::uint16_t kIrqStatus = 0x006;
constexpr std::uint16_t kMidiControl = 0x100;
constexpr std::uint16_t kVoiceSelect = 0x102;
constexpr std::uint16_t kRegisterSelect = 0x103;
constexpr std::uint16_t kData16 = 0x104;
constexpr std::uint16_t kDataHigh = 0x105;
constexpr std::uint16_t kMemoryData = 0x107;

// GF1 registers.
constexpr std::uint8_t kVoiceControl = 0x00;
constexpr std::uint8_t kFrequencyControl = 0x01;
constexpr std::uint8_t kStartHigh = 0x02;
constexpr std::uint8_t kEndHigh = 0x04;
constexpr std::uint8_t kCurrentVolume = 0x09;
constexpr std::uint8_t kCurrentHigh = 0x0A;
constexpr std::uint8_t kPanPosition = 0x0C;
constexpr std::uint8_t kVolumeControl = 0x0D;
constexpr std::uint8_t kActiveVoices = 0x0E;
constexpr std::uint8_t kIrqSource = 0x8F;
constexpr std::uint8_t kDmaControl = 0x41;
constexpr std::uint8_t kMemoryLow = 0x43;
constexpr std::uint8_t kMemoryHigh = 0x44;
constexpr std::uint8_t kTimerControl = 0x45;
constexpr std::uint8_t kSamplingControl = 0x49;
constexpr std::uint8_t kReset = 0x4C;

constexpr std::uint8_t kStopVoice = 3;
constexpr std::uint8_t kStopRamp = 3;
constexpr std::uint8_t kHoldInReset = 0;
constexpr std::uint8_t kRun = 1;
constexpr std::uint8_t kRunWithOutput = 7;
constexpr std::uint8_t kLineOutOff = 2;
constexpr std::uint8_t kLinesOn = 0;
constexpr std::uint8_t kMidiReset = 3;
constexpr int kDelayReads = 8;
constexpr int kResetDelays = 10;
constexpr int kMinimumActiveVoices = 14;

std::uint16_t Port(std::uint16_t offset) { return static_cast<std::uint16_t>(GusPort + offset); }

void Write8(std::uint8_t reg, std::uint8_t value) {
  pc::Out8(Port(kRegisterSelect), reg);
  pc::Out8(Port(kDataHigh), value);
}

void Write16(std::uint8_t reg, std::uint16_t value) {
  pc::Out8(Port(kRegisterSelect), reg);
  pc::Out16(Port(kData16), value);
}

// Read for its effect on the card; the value is dropped.
void Read8(std::uint8_t reg) {
  pc::Out8(Port(kRegisterSelect), reg);
  pc::In8(Port(kDataHigh));
}

void SelectVoice(int voice) { pc::Out8(Port(kVoiceSelect), static_cast<std::uint8_t>(voice)); }

// A card address as a high/low register pair: the low register keeps
// address bits 0-6 in its bits 9-15.
void WriteAddress(std::uint8_t high_register, std::uint32_t address) {
  Write16(high_register, static_cast<std::uint16_t>(address >> 7));
  // The low register's number is one above the high one's. Address 0x12345 goes out as 0x0246 and
  // then 0x8A00, the casts dropping the bits that belong to the other half.
  Write16(static_cast<std::uint8_t>(high_register + 1), static_cast<std::uint16_t>(address << 9));
}

void WriteMemoryHigh(std::uint32_t address) { Write8(kMemoryHigh, static_cast<std::uint8_t>(address >> 16)); }
void WriteMemoryLow(std::uint32_t address) { Write16(kMemoryLow, static_cast<std::uint16_t>(address)); }

void ClearPendingInterrupts() {
  pc::In8(Port(kIrqStatus));
  Read8(kDmaControl);
  Read8(kSamplingControl);
  Read8(kIrqSource);
}

void LongDelay() {
  for (int i = 0; i < kResetDelays; ++i) GusDelay();
}

int VoicesMixed() { return std::max(ChannelCount, kMinimumActiveVoices); }

}  // namespace

// The reads serve only to pass time on the bus; their values are not used.
void GusDelay() {
  for (int i = 0; i < kDelayReads; ++i) pc::In8(Port(kMemoryData));
}

// Writes the byte as it is, without the SignFlip of GusUpload, and leaves UploadAddress where it
// was.
void GusPoke(std::uint8_t byte) {
  WriteMemoryLow(UploadAddress);
  WriteMemoryHigh(UploadAddress);
  pc::Out8(Port(kMemoryData), byte);
}

// The progress mark is printed even for an empty sample. UploadAddress is only read here, so
// moving it on to the next sample is left to the caller.
void GusUpload(std::span<const std::uint8_t> bytes) {
  pc::PrintChar(assets::kProgressMark);
  if (bytes.empty()) return;
  // Selecting a register and writing its data are separate port writes; a handler that used the
  // card in between would send the data elsewhere. Interrupts are on at the end, whatever they
  // were before.
  pc::DisableInterrupts();
  std::uint32_t address = UploadAddress;
  WriteMemoryHigh(address);
  for (const std::uint8_t byte : bytes) {
    WriteMemoryLow(address);
    pc::Out8(Port(kMemoryData), static_cast<std::uint8_t>(byte ^ SignFlip));
    ++address;
    // The high byte changes only at a 64K boundary, so it is rewritten just there: going from
    // 0x1FFFF to 0x20000 writes 2.
    if ((address & 0xFFFF) == 0) WriteMemoryHigh(address);
  }
  pc::EnableInterrupts();
}

void GusStopVoice(int voice) {
  SelectVoice(voice);
  Write8(kVoiceControl, kStopVoice);
  Write8(kVolumeControl, kStopRamp);
  GusDelay();
}

void GusSetPan(int voice, std::uint8_t pan) {
  SelectVoice(voice);
  // The register takes a position of 0 to 15, so 0x40 becomes 4 and 0xC0 becomes 12.
  Write8(kPanPosition, static_cast<std::uint8_t>(pan >> 4));
}

void GusPanAll() {
  for (int voice = 0; voice < CardVoices; ++voice) GusSetPan(voice, voice % 2 == 0 ? 0x40 : 0xC0);
}

void GusSetFrequency(int voice, std::uint16_t frequency_control) {
  SelectVoice(voice);
  Write16(kFrequencyControl, frequency_control);
}

void GusSetVolume(int voice, std::uint8_t volume) {
  constexpr std::uint16_t kFormatTop = 64;
  // Scales by MasterVolume in 64ths: with MasterVolume at 32, volume 64 gives index 32 and the
  // word 0xE924.
  std::uint16_t index = static_cast<std::uint16_t>(volume * MasterVolume) >> 6;
  // An index past the table is treated as volume 64. That lands inside the table as long as
  // MasterVolume is at most 64.
  if (index >= VolumeTable.size()) index = (kFormatTop * MasterVolume) >> 6;
  const std::uint16_t word = VolumeTable[index];
  SelectVoice(voice);
  Write16(kCurrentVolume, word);
  GusDelay();
  // GusDelay leaves the register select alone, so this still reaches the volume register.
  pc::Out16(Port(kData16), word);  // once more: the card may not take the first write
}

void GusStartVoice(int voice, int instrument) {
  const auto i = static_cast<std::size_t>(instrument);
  // Stopped first, so that the voice does not run on while its addresses are half old and half
  // new.
  GusStopVoice(voice);
  SelectVoice(voice);
  WriteAddress(kStartHigh, LoopStart[i]);
  // Play begins at the sample's start, while the start register holds the loop's start, so a
  // looping voice plays the opening once and then repeats from LoopStart.
  WriteAddress(kCurrentHigh, SampleStart[i]);
  WriteAddress(kEndHigh, SampleEnd[i]);
  // Written last, since this sets the voice going with the addresses just given.
  Write8(kVoiceControl, LoopMode[i]);
}

void GusReset() {
  ActiveVoices = static_cast<std::uint8_t>(VoicesMixed());
  // The line output stays off until the last step, to keep the reset from being heard.
  pc::Out8(Port(kMixControl), kLineOutOff);
  UploadAddress = 0;
  GusPoke(0);
  Write8(kReset, kHoldInReset);
  LongDelay();
  Write8(kReset, kRun);
  pc::Out8(Port(kMidiControl), kMidiReset);
  LongDelay();
  pc::Out8(Port(kMidiControl), 0);
  Write8(kDmaControl, 0);
  Write8(kTimerControl, 0);
  Write8(kSamplingControl, 0);
  // The register takes the number of voices less one, with the top two bits set: 14 voices give
  // 0xCD.
  Write8(kActiveVoices, static_cast<std::uint8_t>((ActiveVoices - 1) | 0xC0));
  ClearPendingInterrupts();
  for (int voice = CardVoices - 1; voice >= 0; --voice) GusStopVoice(voice);
  // Cleared a second time, for what came up while the voices were being stopped.
  ClearPendingInterrupts();
  // Output is enabled only now, with the voices stopped.
  Write8(kReset, kRunWithOutput);
  pc::Out8(Port(kMixControl), kLinesOn);
}

// ChannelCount must not exceed 32, or the index runs past the table. 16 channels give index 2,
// 38587; fewer than 14 count as 14.
void SelectMixRate() { MixRate = MixRateTable[static_cast<std::size_t>(VoicesMixed() - kMinimumActiveVoices)]; }

void ResetCardState() {
  GusPort = 0;
  ActiveVoices = 0;
  MixRate = 44100;
  UploadAddress = 0;
}

}  // namespace music
