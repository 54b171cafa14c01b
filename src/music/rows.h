// Row decoding and note triggering: one packed pattern row at a time, on the
// tick's thread.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace music {

// Periods by octave * 12 + semitone, octaves 0 to 8.
extern const std::array<std::uint16_t, 108> PeriodTable;

// Plays the row at byte `position` of the packed pattern and returns the
// offset just past its end byte. Bytes past the pattern read as row ends.
std::uint16_t DecodeRow(std::span<const std::uint8_t> pattern, std::uint16_t position);

// Sets the voice's pitch for the note (unless the note byte is 0) and
// restarts it on instrument index i.
void PlayNote(int channel, std::uint8_t note, int instrument);

// The frequency-control value that plays the note on instrument index i.
std::uint16_t NoteFrequency(std::uint8_t note, int instrument);

}  // namespace music
