/*
 * Turns a module's bytes into the tables that playback indexes, and copies its samples to card
 * memory. LoadModule reads the header counts and the order list, then passes the instrument
 * pointers to LoadInstrument, which places one sample at UploadAddress and records where it
 * landed. The samples so lie back to back, in instrument order. UploadAddress is shared with the
 * card code and must hold the first free byte of card memory before loading starts.
 */
#include "music/loader.h"

#include <algorithm>

#include "music/clock.h"
#include "music/gus.h"

namespace music {

// A view, not a copy: the bytes must outlive all playback from it.
std::span<const std::uint8_t> ModuleImage;
std::array<std::uint16_t, kMaxOrders> OrderTable{};
std::array<std::uint16_t, kMaxPatterns> PatternTable{};
int InstrumentCount = 0;
std::array<std::uint32_t, kMaxInstruments> SampleStart{};
std::array<std::uint32_t, kMaxInstruments> SampleEnd{};
std::array<std::uint32_t, kMaxInstruments> LoopStart{};
std::array<std::uint8_t, kMaxInstruments> LoopMode{};
std::array<std::uint16_t, kMaxInstruments> MiddleCRate{};

namespace {

// Module header.
constexpr std::size_t kOrderCount = 0x20;
constexpr std::size_t kInstrumentCount = 0x22;
constexpr std::size_t kPatternCount = 0x24;
constexpr std::size_t kInitialSpeed = 0x31;
constexpr std::size_t kOrderList = 0x60;

// Instrument header.
constexpr std::size_t kSamplePointer = 0x0E;
constexpr std::size_t kLength = 0x10;
constexpr std::size_t kLoopBegin = 0x14;
constexpr std::size_t kFlags = 0x1F;
constexpr std::size_t kMiddleCRate = 0x20;
constexpr std::uint8_t kLoopFlag = 0x01;

// Headers and sample data are addressed within the module's first 64 KB.
std::size_t Within64K(std::size_t offset) { return offset & 0xFFFF; }

void LoadInstrument(std::span<const std::uint8_t> module, std::size_t i, std::uint16_t parapointer) {
  // Pointers count 16-byte units: 0x0123 gives offset 0x1230, while 0x1001 gives 0x10010, which
  // wraps to 0x0010.
  const std::size_t header = Within64K(16u * parapointer);
  // Clamping to the module's size keeps the subtraction below from wrapping and the subspan valid;
  // a pointer past the end gives a sample of length 0.
  const std::size_t source = std::min(Within64K(16u * WordAt(module, header + kSamplePointer)), module.size());
  MiddleCRate[i] = WordAt(module, header + kMiddleCRate);
  // A sample is cut where the module or the card memory ends.
  const std::size_t length = std::min<std::size_t>(
      {WordAt(module, header + kLength), module.size() - source, CardMemoryBytes - UploadAddress});
  const std::uint32_t start = UploadAddress;
  GusUpload(module.subspan(source, length));
  // GusUpload leaves the address where it was, so without this step the next sample would
  // overwrite this one.
  UploadAddress += static_cast<std::uint32_t>(length);
  SampleStart[i] = start;
  // One past the last byte, so an empty sample has equal start and end.
  SampleEnd[i] = UploadAddress;
  const std::uint16_t loop_begin = WordAt(module, header + kLoopBegin);
  LoopStart[i] = start + loop_begin;
  // A loop beginning at or past the sample's end plays on in card memory.
  LoopMode[i] = (ByteAt(module, header + kFlags) & kLoopFlag) != 0 ? kLoopForward : 0x00;
}

}  // namespace

void LoadModule(std::span<const std::uint8_t> module) {
  Speed = ByteAt(module, kInitialSpeed);
  const std::uint16_t order_count = WordAt(module, kOrderCount);
  const std::uint16_t instrument_count = WordAt(module, kInstrumentCount);
  const std::uint16_t pattern_count = WordAt(module, kPatternCount);

  OrdersLeft = std::min<std::uint16_t>(order_count, kMaxOrders);
  for (std::size_t k = 0; k < OrdersLeft; ++k) OrderTable[k] = ByteAt(module, kOrderList + k);

  // The pointer lists follow the whole order list and all instrument
  // pointers, including those past the tables' sizes.
  std::size_t pointers = kOrderList + order_count;
  InstrumentCount = std::min<int>(instrument_count, kMaxInstruments);
  for (std::size_t i = 0; i < static_cast<std::size_t>(InstrumentCount); ++i) {
    LoadInstrument(module, i, WordAt(module, pointers + 2 * i));
  }
  // Steps by the stored count, not the clamped one: 120 instruments skip 240 bytes although 99 are
  // loaded.
  pointers += 2u * instrument_count;

  GusPanAll();
  for (int voice = 0; voice < ChannelCount; ++voice) GusSetVolume(voice, 0);

  const std::size_t patterns = std::min<std::size_t>(pattern_count, kMaxPatterns);
  for (std::size_t n = 0; n < patterns; ++n) PatternTable[n] = WordAt(module, pointers + 2 * n);
}

// LoadModule writes just the entries its module fills, so this is what clears those left by a
// longer one.
void ResetModuleTables() {
  ModuleImage = {};
  OrderTable.fill(0);
  PatternTable.fill(0);
  InstrumentCount = 0;
  SampleStart.fill(0);
  SampleEnd.fill(0);
  LoopStart.fill(0);
  LoopMode.fill(0);
  MiddleCRate.fill(0);
}

}  // namespace music
