/*
 * Builds a module in memory by appending to one byte vector. Write reserves the pointer lists
 * first and fills in each pointer once the place of its header or pattern is known; the instrument
 * headers likewise stay blank until the sample data is placed. Positions are kept as offsets,
 * because growing the vector can move its storage. The word helpers also serve tests that read or
 * damage a finished module.
 */
#include "s3m_writer.h"

#include <cstring>

namespace s3m {
namespace {

constexpr std::size_t kHeaderBytes = 0x60;
constexpr std::size_t kInstrumentHeaderBytes = 80;
constexpr std::uint8_t kNoChannel = 255;

// Rounds the size up to a multiple of 16: 35 becomes 48, and 48 stays.
void PadTo16(std::vector<std::uint8_t>& out) { out.resize((out.size() + 15) & ~std::size_t{15}, 0); }

// The offset must be a multiple of 16, or the remainder is lost, and below 1 MiB to fit 16 bits.
std::uint16_t Paragraph(std::size_t offset) { return static_cast<std::uint16_t>(offset / 16); }

void WritePattern(std::vector<std::uint8_t>& out, const Pattern& pattern) {
  const std::size_t start = out.size();
  out.resize(start + 2);
  for (const Row& row : pattern.rows) {
    for (const Entry& e : row) {
      // The low five bits hold the channel and the top three say which fields follow. An entry on
      // channel 0 needs at least one field, because a byte of 0 ends the row.
      std::uint8_t what = static_cast<std::uint8_t>(e.channel & 0x1F);
      if (e.note) what |= 0x20;
      if (e.volume) what |= 0x40;
      if (e.command) what |= 0x80;
      out.push_back(what);
      if (e.note) {
        out.push_back(*e.note);
        out.push_back(e.instrument);
      }
      if (e.volume) out.push_back(*e.volume);
      if (e.command) {
        out.push_back(*e.command);
        out.push_back(e.info);
      }
    }
    out.push_back(0);
  }
  // The length counts its own two bytes, so a pattern of 64 empty rows gives 66.
  PutWord(out, start, static_cast<std::uint16_t>(out.size() - start));
}

}  // namespace

// Low byte first. Both bytes must already exist, as nothing here grows the vector.
void PutWord(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint16_t value) {
  bytes[offset] = static_cast<std::uint8_t>(value);
  bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint16_t GetWord(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

std::size_t InstrumentPointerOffset(const std::vector<std::uint8_t>& bytes, int i) {
  return kHeaderBytes + GetWord(bytes, kOrderCountField) + 2 * static_cast<std::size_t>(i);
}

std::size_t InstrumentHeaderOffset(const std::vector<std::uint8_t>& bytes, int i) {
  return 16u * GetWord(bytes, InstrumentPointerOffset(bytes, i));
}

std::vector<std::uint8_t> Write(const Module& module) {
  std::vector<std::uint8_t> out(kHeaderBytes, 0);
  std::memcpy(out.data(), "test module", 11);
  out[0x1C] = 0x1A;
  out[0x1D] = 0x10;  // S3M
  PutWord(out, kOrderCountField, static_cast<std::uint16_t>(module.orders.size()));
  PutWord(out, kInstrumentCountField, static_cast<std::uint16_t>(module.instruments.size()));
  PutWord(out, kPatternCountField, static_cast<std::uint16_t>(module.patterns.size()));
  PutWord(out, 0x28, 0x1320);  // tracker version
  PutWord(out, 0x2A, module.sample_format);
  std::memcpy(out.data() + 0x2C, "SCRM", 4);
  out[0x30] = 64;  // global volume
  out[0x31] = module.speed;
  out[0x32] = 125;   // tempo
  out[0x33] = 0xB0;  // stereo, master volume 48
  out[0x34] = 16;    // ultra-click
  for (std::size_t c = 0; c < 32; ++c) {
    // The first 16 channels alternate between the two groups of eight: channels 0, 1, 2, 3 get 0,
    // 8, 1, 9. The other 16 are marked unused.
    out[0x40 + c] = c < 16 ? static_cast<std::uint8_t>(c % 2 == 0 ? c / 2 : 8 + c / 2) : kNoChannel;
  }
  out.insert(out.end(), module.orders.begin(), module.orders.end());
  const std::size_t instrument_pointers = out.size();
  out.resize(out.size() + 2 * module.instruments.size());
  const std::size_t pattern_pointers = out.size();
  out.resize(out.size() + 2 * module.patterns.size());

  std::vector<std::size_t> headers;
  for (std::size_t i = 0; i < module.instruments.size(); ++i) {
    PadTo16(out);
    headers.push_back(out.size());
    PutWord(out, instrument_pointers + 2 * i, Paragraph(out.size()));
    out.resize(out.size() + kInstrumentHeaderBytes, 0);
  }
  for (std::size_t n = 0; n < module.patterns.size(); ++n) {
    PadTo16(out);
    PutWord(out, pattern_pointers + 2 * n, Paragraph(out.size()));
    WritePattern(out, module.patterns[n]);
  }
  std::vector<std::size_t> data_at;
  for (std::size_t i = 0; i < module.instruments.size(); ++i) {
    const Instrument& ins = module.instruments[i];
    const std::size_t h = headers[i];
    if (ins.data_of) {
      // Shares the place of the earlier data and appends nothing. The index must be lower than i,
      // since data_at has only the instruments handled so far.
      data_at.push_back(data_at[static_cast<std::size_t>(*ins.data_of)]);
    } else {
      PadTo16(out);
      data_at.push_back(out.size());
      out.insert(out.end(), ins.data.begin(), ins.data.end());
    }
    // The length comes from the named instrument's own data, so data_of should name one that holds
    // bytes and not another reference.
    const std::uint32_t length =
        ins.data_of ? static_cast<std::uint32_t>(module.instruments[static_cast<std::size_t>(*ins.data_of)].data.size())
                    : static_cast<std::uint32_t>(ins.data.size());
    out[h] = 1;  // sample
    const std::size_t paragraph = data_at.back() / 16;
    // The paragraph number has 24 bits here, with the top eight stored ahead of the low word. Data
    // at offset 0x120 is paragraph 0x12, which leaves this byte 0.
    out[h + 0x0D] = static_cast<std::uint8_t>(paragraph >> 16);
    PutWord(out, h + 0x0E, static_cast<std::uint16_t>(paragraph));
    PutWord(out, h + 0x10, static_cast<std::uint16_t>(length));
    PutWord(out, h + 0x12, static_cast<std::uint16_t>(length >> 16));
    PutWord(out, h + 0x14, ins.loop_begin);
    PutWord(out, h + 0x18, ins.loop_end);
    out[h + 0x1C] = 64;  // default volume
    out[h + 0x1F] = ins.looped ? 1 : 0;
    PutWord(out, h + 0x20, ins.middle_c_rate);
    PutWord(out, h + 0x28, 1);  // internal: "holds data"
    std::memcpy(out.data() + h + 0x4C, "SCRS", 4);
  }
  PadTo16(out);
  return out;
}

}  // namespace s3m
