/*
 * Builds the whole module in one growing byte buffer, front to back: header, order list, pointer
 * tables, pan table, instrument headers, patterns, then sample data. Pointers are patched into
 * their tables as the blocks they name are placed. The instrument headers are first only reserved,
 * because their sample addresses are known once the patterns are packed and the start of the
 * sample data is settled; the last loop fills them in. Sizes that cannot be laid out end in a
 * ScoreError.
 */
#include "generators/s3m_writer.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace composer {
namespace {

constexpr int kHeaderBytes = 96;
constexpr int kInstrumentBytes = 80;
constexpr std::uint8_t kEndMarker = 255;

// A byte buffer written either at a position, low byte first, or at its end. A write past the end
// grows it with zeros, so fields that are skipped read as 0 and earlier ones can be patched later.
class Bytes {
 public:
  std::size_t Size() const { return data_.size(); }
  void U8(std::size_t at, int v) { Grow(at + 1)[at] = static_cast<std::uint8_t>(v); }
  void U16(std::size_t at, int v) {
    U8(at, v & 0xFF);
    U8(at + 1, (v >> 8) & 0xFF);
  }
  void U32(std::size_t at, long v) {
    U16(at, static_cast<int>(v & 0xFFFF));
    U16(at + 2, static_cast<int>((v >> 16) & 0xFFFF));
  }
  void Text(std::size_t at, const std::string& s) {
    for (std::size_t i = 0; i < s.size(); ++i) U8(at + i, static_cast<unsigned char>(s[i]));
  }
  void Append(int v) { data_.push_back(static_cast<std::uint8_t>(v)); }
  // Pads to the next 16-byte boundary and returns it as a parapointer.
  int Align(std::uint8_t fill = 0) {
    while (data_.size() % 16) data_.push_back(fill);
    // Parapointers are 16 bits wide and count paragraphs of 16 bytes, so a block starting beyond
    // 0xFFFF * 16 could not be addressed.
    if (data_.size() / 16 > 0xFFFF) throw ScoreError("the module grows past 1 MiB");
    return static_cast<int>(data_.size() / 16);
  }
  std::vector<std::uint8_t> Take() { return std::move(data_); }

 private:
  std::vector<std::uint8_t>& Grow(std::size_t size) {
    if (data_.size() < size) data_.resize(size, 0);
    return data_;
  }
  std::vector<std::uint8_t> data_;
};

void WriteHeader(const Song& song, int order_count, Bytes& out) {
  out.Text(0x00, song.title);
  out.U8(0x1C, 0x1A);
  out.U8(0x1D, 16);  // module type: S3M
  out.U16(0x20, order_count);
  out.U16(0x22, static_cast<int>(song.instruments.size()));
  out.U16(0x24, static_cast<int>(song.patterns.size()));
  out.U16(0x26, 0);       // no flags
  out.U16(0x28, 0x1320);  // Scream Tracker 3.20
  out.U16(0x2A, 2);       // unsigned samples
  out.Text(0x2C, "SCRM");
  out.U8(0x30, 64);    // global volume
  out.U8(0x31, song.speed);
  out.U8(0x32, song.tempo);
  out.U8(0x33, 0xB0);  // stereo, master volume 48
  out.U8(0x34, 16);    // ultra-click removal as the tracker writes it
  out.U8(0x35, 0xFC);  // a pan table follows the pointers
  int left = 0, right = 0;
  for (int c = 0; c < 32; ++c) {
    int setting = 255;
    if (c < static_cast<int>(song.channels.size())) {
      // Left channels take settings 0 to 7 and right ones 8 to 15, so left, right, left gives 0,
      // 8, 1. A ninth left channel would take the first right one's number, which the check after
      // the loop rejects.
      setting = song.channels[c] == Side::Left ? left++ : 8 + right++;
    }
    out.U8(0x40 + c, setting);
  }
  if (left > 8 || right > 8) throw ScoreError("at most 8 channels on each side");
}

void PackPattern(const Pattern& pattern, const std::vector<double>& mix, Bytes& out) {
  std::size_t start = out.Size();
  out.Append(0);
  out.Append(0);  // length, filled in below
  for (const auto& row : pattern.rows) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      const Cell& cell = row[c];
      if (cell.Empty()) continue;
      // The format has one flag for note and instrument together, so either one alone still writes
      // both bytes.
      bool note = cell.note != kNoNote || cell.instrument != 0;
      bool volume = cell.volume != kNoVolume;
      bool command = cell.command != 0;
      out.Append(static_cast<int>(c) | (note ? 0x20 : 0) | (volume ? 0x40 : 0) | (command ? 0x80 : 0));
      if (note) {
        out.Append(cell.note);
        out.Append(cell.instrument);
      }
      if (volume) out.Append(MixedVolume(cell.volume, mix[c] * pattern.level));
      if (command) {
        out.Append(cell.command);
        out.Append(cell.info);
      }
    }
    out.Append(0);
  }
  // The length counts its own two bytes: a pattern of 64 empty rows is 2 + 64 = 66.
  out.U16(start, static_cast<int>(out.Size() - start));
}

}  // namespace

std::vector<std::size_t> SampleOffsets(const std::vector<std::vector<std::uint8_t>>& samples) {
  std::vector<std::size_t> offsets;
  std::size_t span = 0;
  for (const auto& sample : samples) {
    // Rounds up before placing, so the last sample gets no padding after it. Sizes 20 and 5 give
    // offsets 0 and 32.
    span = (span + 15) / 16 * 16;
    offsets.push_back(span);
    span += sample.size();
  }
  return offsets;
}

int MixedVolume(int volume, double fader) {
  if (volume == 0) return 0;
  // The lower bound keeps a quiet note from vanishing: volume 1 at fader 0.2 rounds to 0 and is
  // raised to 1. Volume 64 at 1.5 gives 96 and is held to 64.
  return static_cast<int>(std::clamp(std::lround(volume * fader), 1L, 64L));
}

std::vector<std::uint8_t> WriteS3m(const Song& song,
                                   const std::vector<std::vector<std::uint8_t>>& samples) {
  Bytes out;
  int order_count = static_cast<int>(song.orders.size()) + 1;
  // The count already includes one end marker; an odd total gets a second. Four orders give 5,
  // then 6 entries.
  order_count += order_count % 2;  // the format asks for an even count
  int ins_count = static_cast<int>(song.instruments.size());
  int pat_count = static_cast<int>(song.patterns.size());
  WriteHeader(song, order_count, out);

  std::size_t at = kHeaderBytes;
  for (int i = 0; i < order_count; ++i) {
    out.U8(at++, i < static_cast<int>(song.orders.size()) ? song.orders[i] : kEndMarker);
  }
  std::size_t ins_pointers = at;
  std::size_t pat_pointers = ins_pointers + 2 * ins_count;
  std::size_t pan_table = pat_pointers + 2 * pat_count;
  for (std::size_t c = 0; c < 32; ++c) {
    bool used = c < song.channels.size();
    int pan = used ? (song.channels[c] == Side::Left ? 4 : 12) : 0;
    out.U8(pan_table + c, used ? 0x20 | pan : 0x08);
  }

  std::vector<std::size_t> headers;
  for (int i = 0; i < ins_count; ++i) {
    // The pan table behind the pointers is already written, so the aligned block lands after it
    // and storing the pointer overwrites bytes in place. The buffer's size still marks the
    // header's start on the next line.
    out.U16(ins_pointers + 2 * i, out.Align());
    headers.push_back(out.Size());
    // Writing the last byte reserves the whole header as zeros.
    out.U8(out.Size() + kInstrumentBytes - 1, 0);
  }
  for (int p = 0; p < pat_count; ++p) {
    out.U16(pat_pointers + 2 * p, out.Align());
    PackPattern(song.patterns[p], song.mix, out);
  }

  // With a file size given, a gap before the first sample makes the last
  // one end exactly there.
  const std::vector<std::size_t> offsets = SampleOffsets(samples);
  const std::size_t span = samples.empty() ? 0 : offsets.back() + samples.back().size();
  std::size_t base = (out.Size() + 15) / 16 * 16;
  if (song.fileSize) {
    std::size_t size = static_cast<std::size_t>(song.fileSize);
    if (size < base + span) {
      throw ScoreError("the module needs " + std::to_string(base + span) + " bytes, more than the " +
                       std::to_string(size) + " of 'filesize'");
    }
    // Samples are addressed in paragraphs, so their start must be a multiple of 16. With a span of
    // 1000, a size of 5000 works (4000 is 250 paragraphs), while 5005 leaves 5 over. The check
    // above has already ruled out a negative difference.
    if ((size - span) % 16) {
      throw ScoreError("with these sample lengths the file can end only " +
                       std::to_string((size - span) % 16) + " bytes before 'filesize'");
    }
    base = size - span;
  }
  out.Align();
  while (out.Size() < base) out.Append(0);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    while (out.Size() < base + offsets[i]) out.Append(kSilence);
    for (std::uint8_t b : samples[i]) out.Append(b);
  }

  for (int i = 0; i < ins_count; ++i) {
    const Instrument& ins = song.instruments[i];
    std::size_t h = headers[i];
    long length = static_cast<long>(samples[i].size());
    // Base and offset are both multiples of 16, so nothing is lost in the division.
    long paragraph = static_cast<long>((base + offsets[i]) / 16);
    out.U8(h + 0x00, 1);  // a sampled instrument
    // The file name field says how many samples a period of the root holds,
    // for whoever checks the tuning.
    if (ins.cycle) out.Text(h + 0x01, "cycle " + std::to_string(ins.cycle));
    // The paragraph number is split, top byte first and then the low 16 bits: 0x12345 is stored as
    // 0x01 and 0x2345.
    out.U8(h + 0x0D, static_cast<int>(paragraph >> 16));
    out.U16(h + 0x0E, static_cast<int>(paragraph & 0xFFFF));
    out.U32(h + 0x10, length);
    // The loop is given as a length counted back from the sample's end: 200 of 1000 frames loops
    // from 800 up to, but not including, 1000.
    out.U32(h + 0x14, ins.loop ? length - ins.loop : 0);
    out.U32(h + 0x18, ins.loop ? length : 0);
    out.U8(h + 0x1C, 64);  // players that read it agree with ours: no volume means 64
    out.U8(h + 0x1F, ins.loop ? 1 : 0);
    out.U32(h + 0x20, ins.rate);
    out.U16(h + 0x28, 1);  // what the tracker leaves in a slot with data
    out.Text(h + 0x30, ins.name);
    out.Text(h + 0x4C, "SCRS");
  }
  return out.Take();
}

}  // namespace composer
