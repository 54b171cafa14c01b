/*
 * Turns the bytes of an S3M file into a Module and derives from it what the song tests ask about.
 * ReadModule wraps the bytes in a View, takes the header fields and orders at fixed offsets, then
 * follows the pointer table behind the orders to the samples and, through UnpackPattern, to the
 * patterns. File reads in this parse go through View's bounds check, so a truncated module ends in
 * an exception, not a partial result. PlayedEntries and CycleOf work on the finished structures,
 * and CommittedModule keeps one parsed module for the whole process.
 */
#include "support/s3m_reader.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace song_test {
namespace {

// Holds a reference, so the byte vector must outlive the view. The wider reads are built on U8 and
// inherit its check; they are little-endian, so bytes 34 12 read as 0x1234.
class View {
 public:
  explicit View(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  int U8(std::size_t at) const {
    if (at >= bytes_.size()) throw std::runtime_error("read past the end at " + std::to_string(at));
    return bytes_[at];
  }
  int U16(std::size_t at) const { return U8(at) | U8(at + 1) << 8; }
  long U32(std::size_t at) const { return static_cast<long>(U16(at)) | static_cast<long>(U16(at + 2)) << 16; }
  std::string Text(std::size_t at, std::size_t n) const {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += static_cast<char>(U8(at + i));
    return s;
  }

 private:
  const std::vector<std::uint8_t>& bytes_;
};

// The length word counts itself: an empty pattern is 2 bytes plus 64 zero row ends, so its word is
// 66.
Pattern UnpackPattern(const View& v, std::size_t at, int index) {
  auto fail = [&](const std::string& what) {
    throw std::runtime_error("pattern " + std::to_string(index) + ": " + what);
  };
  std::size_t end = at + v.U16(at);
  std::size_t p = at + 2;
  Pattern pattern;
  while (pattern.rows.size() < 64) {
    Row row;
    for (;;) {
      // Tested once per entry. Fields that cross the end leave p beyond it, and the next pass
      // fails here.
      if (p >= end) fail("runs past its length word");
      int flags = v.U8(p++);
      if (flags == 0) break;
      Entry e;
      // The low five bits are the channel, the high three say which fields follow: 0xE3 is channel
      // 3 with all five bytes.
      e.channel = flags & 31;
      if (flags & 0x20) {
        e.note = v.U8(p++);
        e.instrument = v.U8(p++);
      }
      if (flags & 0x40) e.volume = v.U8(p++);
      if (flags & 0x80) {
        e.command = v.U8(p++);
        e.info = v.U8(p++);
      }
      for (const Entry& other : row) {
        if (other.channel == e.channel) fail("a channel appears twice in one row");
      }
      row.push_back(e);
    }
    pattern.rows.push_back(row);
  }
  if (p != end) fail("its length word does not match its 64 rows");
  return pattern;
}

}  // namespace

Module ReadModule(const std::vector<std::uint8_t>& bytes) {
  View v(bytes);
  Module m;
  m.fileSize = bytes.size();
  if (v.Text(0x2C, 4) != "SCRM") throw std::runtime_error("no SCRM signature");
  m.fileType = v.U8(0x1D);
  m.trackerVersion = v.U16(0x28);
  m.sampleFormat = v.U16(0x2A);
  m.speed = v.U8(0x31);
  m.tempo = v.U8(0x32);
  for (int c = 0; c < 32; ++c) m.channels[c] = v.U8(0x40 + c);
  int order_count = v.U16(0x20), ins_count = v.U16(0x22), pat_count = v.U16(0x24);
  for (int i = 0; i < order_count; ++i) m.orders.push_back(v.U8(0x60 + i));
  std::size_t pointers = 0x60 + order_count;
  for (int i = 0; i < ins_count; ++i) {
    // Pointers count 16-byte units: 0x0010 means offset 0x100.
    std::size_t h = 16 * static_cast<std::size_t>(v.U16(pointers + 2 * i));
    if (h == 0) throw std::runtime_error("instrument pointer 0");
    if (v.Text(h + 0x4C, 4) != "SCRS") throw std::runtime_error("an instrument lacks SCRS");
    Sample s;
    s.type = v.U8(h);
    s.offset = 16 * (static_cast<long>(v.U8(h + 0x0D)) << 16 | v.U16(h + 0x0E));
    s.length = v.U32(h + 0x10);
    s.loopBegin = v.U32(h + 0x14);
    s.loopEnd = v.U32(h + 0x18);
    s.defaultVolume = v.U8(h + 0x1C);
    s.looped = v.U8(h + 0x1F) & 1;
    s.c2spd = v.U32(h + 0x20);
    s.fileName = v.Text(h + 0x01, 12);
    // Cuts at the first NUL; a name filling all 12 bytes has none and stays whole.
    s.fileName.erase(std::find(s.fileName.begin(), s.fileName.end(), '\0'), s.fileName.end());
    for (long k = 0; k < s.length; ++k) s.data.push_back(static_cast<std::uint8_t>(v.U8(s.offset + k)));
    m.samples.push_back(s);
  }
  for (int i = 0; i < pat_count; ++i) {
    std::size_t at = 16 * static_cast<std::size_t>(v.U16(pointers + 2 * ins_count + 2 * i));
    m.patterns.push_back(UnpackPattern(v, at, i));
  }
  return m;
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<Entry> PlayedEntries(const Module& m) {
  std::vector<Entry> played;
  // The last order, the end marker, is not played. Adding 1 on the left keeps an empty list from
  // wrapping around.
  for (std::size_t k = 0; k + 1 < m.orders.size(); ++k) {
    for (const Row& row : m.patterns.at(static_cast<std::size_t>(m.orders[k])).rows) {
      played.insert(played.end(), row.begin(), row.end());
      if (std::any_of(row.begin(), row.end(), [](const Entry& e) { return e.command == 3; })) break;
    }
  }
  return played;
}

int CycleOf(const Sample& s) {
  if (s.fileName.rfind("cycle ", 0) != 0) return 0;
  return std::stoi(s.fileName.substr(6));
}

const Module& CommittedModule() {
  static const Module module = ReadModule(ReadFileBytes(CORVAXIL_SOURCE_DIR "/data/music.s3m"));
  return module;
}

}  // namespace song_test
