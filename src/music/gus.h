// The sound card interface: every port write the player makes to the GF1,
// and the tables those writes take their values from.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace music {

// Channel n of the module always plays on voice n; the module's own
// channel settings are not read.
inline constexpr int ChannelCount = 10;
inline constexpr int CardVoices = 32;
inline constexpr std::uint8_t MasterVolume = 63;
inline constexpr std::uint8_t SignFlip = 0x80;  // unsigned module samples to the card's signed form
inline constexpr std::uint32_t CardMemoryBytes = 1u << 20;

extern std::uint16_t GusPort;
extern std::uint8_t ActiveVoices;
extern std::uint32_t MixRate;
extern std::uint32_t UploadAddress;

// Output rates for 14 to 32 active voices.
extern const std::array<std::uint32_t, 19> MixRateTable;
// GF1 volume words for volumes 0 to 64; entry 0 is silence.
extern const std::array<std::uint16_t, 65> VolumeTable;

// Reads of the card memory port, for the card to settle between writes.
void GusDelay();
// Writes one byte at UploadAddress, which stays where it is.
void GusPoke(std::uint8_t byte);
// Prints the progress mark and copies the bytes, sign-flipped, to card memory
// from UploadAddress on. The caller advances UploadAddress.
void GusUpload(std::span<const std::uint8_t> bytes);
void GusStopVoice(int voice);
void GusSetPan(int voice, std::uint8_t pan);
void GusPanAll();
void GusSetFrequency(int voice, std::uint16_t frequency_control);
// Volume 0 to 64; 65 and 66 give the table's last two entries, larger
// values, whose index would fall past the table, count as 64.
void GusSetVolume(int voice, std::uint8_t volume);
// Restarts the voice on instrument index i at its current frequency and volume.
void GusStartVoice(int voice, int instrument);
// Silences and re-initialises the card; used at set-up and at shut-down.
void GusReset();
void SelectMixRate();

void ResetCardState();

}  // namespace music
