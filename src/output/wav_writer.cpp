/*
 * Writes 16-bit samples behind a 44-byte header. The constructor writes a provisional header,
 * Append adds samples and counts their bytes, and Finish goes back to write the header again with
 * the real count. Once the data outgrows the 32-bit sizes, ok() stays false and Append and Finish
 * do nothing more.
 */
#include "output/wav_writer.h"

#include <array>
#include <limits>
#include <vector>

#include "pc/timing.h"

namespace output {
namespace {

constexpr std::uint16_t kChannels = 2;
constexpr std::uint16_t kBitsPerSample = 16;
constexpr std::uint32_t kHeaderBytes = 44;
// The RIFF sizes are 32-bit; the data must leave room for the header.
constexpr std::uint64_t kMaxDataBytes = std::numeric_limits<std::uint32_t>::max() - kHeaderBytes;
// The data size a stream's header gives: as long as the sizes can say.
constexpr std::uint32_t kUnknownDataBytes = static_cast<std::uint32_t>(kMaxDataBytes);

// Stores the low byte first, whatever the host's byte order, and moves the caller's pointer on:
// 0x1234 becomes 34 12.
void Put16(std::uint8_t*& p, std::uint16_t v) {
  *p++ = static_cast<std::uint8_t>(v);
  *p++ = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::uint8_t*& p, std::uint32_t v) {
  Put16(p, static_cast<std::uint16_t>(v));
  Put16(p, static_cast<std::uint16_t>(v >> 16));
}

// The array of five is four characters and the closing null, which is not written.
void PutTag(std::uint8_t*& p, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) *p++ = static_cast<std::uint8_t>(tag[i]);
}

}  // namespace

WavWriter::WavWriter(const std::string& path) : file_(path) {
  if (file_.ok()) WriteHeader(file_.is_stream() ? kUnknownDataBytes : 0);
}

void WavWriter::WriteHeader(std::uint32_t data_bytes) {
  constexpr std::uint32_t kRate = static_cast<std::uint32_t>(pc::kAudioHz);
  constexpr std::uint16_t kBlockAlign = kChannels * kBitsPerSample / 8;
  std::array<std::uint8_t, kHeaderBytes> header{};
  std::uint8_t* p = header.data();
  PutTag(p, "RIFF");
  // The RIFF size leaves out its own tag and size field, 8 bytes: 400 bytes of data give 436. Even
  // kUnknownDataBytes fits here without wrapping.
  Put32(p, kHeaderBytes - 8 + data_bytes);
  PutTag(p, "WAVE");
  PutTag(p, "fmt ");
  Put32(p, 16);
  Put16(p, 1);  // PCM
  Put16(p, kChannels);
  Put32(p, kRate);
  Put32(p, kRate * kBlockAlign);
  Put16(p, kBlockAlign);
  Put16(p, kBitsPerSample);
  PutTag(p, "data");
  Put32(p, data_bytes);
  file_.Write(header.data(), header.size());
}

void WavWriter::Append(std::span<const std::int16_t> stereo) {
  if (!ok()) return;
  std::vector<std::uint8_t> bytes(stereo.size() * 2);
  std::uint8_t* p = bytes.data();
  for (const std::int16_t s : stereo) Put16(p, static_cast<std::uint16_t>(s));
  // Counted before the check, so the block that passes the limit is dropped whole and sets the
  // problem.
  data_bytes_ += bytes.size();
  if (data_bytes_ > kMaxDataBytes) {
    problem_ = "the sound is longer than a WAV file can hold";
    return;
  }
  file_.Write(bytes.data(), bytes.size());
}

bool WavWriter::Finish() {
  if (!ok()) return false;
  // The new header has the same length, so it covers the old one exactly. The cast loses nothing,
  // as ok() implies the count is within the limit.
  if (!file_.is_stream() && file_.Rewind()) WriteHeader(static_cast<std::uint32_t>(data_bytes_));
  return file_.Complete() && problem_.empty();
}

}  // namespace output
