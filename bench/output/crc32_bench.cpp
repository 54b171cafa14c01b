// The trace's CRC over one frame's bytes (screen and DAC), in bytes a
// second: zlib's, the native hosts' Crc32, and our own, the page's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "output/crc32.h"
#include "pc/board.h"
#include "pc/vga.h"

namespace {

template <std::uint32_t (*kCrc)(std::uint32_t, std::span<const std::uint8_t>)>
void FrameCrc(benchmark::State& state) {
  std::vector<std::uint8_t> bytes(pc::kFrameBytes + std::tuple_size_v<pc::DacPalette>);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + i / 320);
  for (auto _ : state) benchmark::DoNotOptimize(kCrc(0, bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(FrameCrc<&output::Crc32>)->Name("Crc32/frame");
BENCHMARK(FrameCrc<&output::PortableCrc32>)->Name("PortableCrc32/frame");

}  // namespace
