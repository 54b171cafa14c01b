// A small S3M writer for test modules. It lays the file out as the format
// asks (header, order list, pointers, instrument headers, patterns, sample
// data), so the same files also load in other players.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace s3m {

inline constexpr std::uint8_t kBreak = 3;     // C: pattern break
inline constexpr std::uint8_t kSpecial = 19;  // S: SEx is pattern delay
inline constexpr std::uint8_t kNoteOff = 254;
inline constexpr std::uint8_t kMiddleC = 0x40;

struct Entry {
  int channel = 0;
  std::optional<std::uint8_t> note;  // written with the instrument byte
  std::uint8_t instrument = 1;
  std::optional<std::uint8_t> volume;
  std::optional<std::uint8_t> command;
  std::uint8_t info = 0;
};

using Row = std::vector<Entry>;

struct Pattern {
  std::array<Row, 64> rows;
};

struct Instrument {
  std::vector<std::uint8_t> data;  // unsigned 8-bit
  std::uint16_t loop_begin = 0;
  std::uint16_t loop_end = 0;
  bool looped = false;
  std::uint16_t middle_c_rate = 8363;
  std::optional<int> data_of;  // points at this earlier instrument's sample data
};

struct Module {
  std::uint8_t speed = 6;
  std::uint16_t sample_format = 2;  // 1 signed, 2 unsigned
  std::vector<std::uint8_t> orders;
  std::vector<Instrument> instruments;
  std::vector<Pattern> patterns;
};

std::vector<std::uint8_t> Write(const Module& module);

// Header offsets, for tests that write fields out of range.
inline constexpr std::size_t kOrderCountField = 0x20;
inline constexpr std::size_t kInstrumentCountField = 0x22;
inline constexpr std::size_t kPatternCountField = 0x24;
void PutWord(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint16_t value);
std::uint16_t GetWord(const std::vector<std::uint8_t>& bytes, std::size_t offset);
// Where the parapointer of instrument i, or the header it points at, lies.
std::size_t InstrumentPointerOffset(const std::vector<std::uint8_t>& bytes, int i);
std::size_t InstrumentHeaderOffset(const std::vector<std::uint8_t>& bytes, int i);

}  // namespace s3m
