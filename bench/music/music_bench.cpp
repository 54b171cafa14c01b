// The synthesiser's rendering speed with ten voices playing, and the cost of
// one tick of the player.
#include <benchmark/benchmark.h>

#include <vector>

#include "support/card_ports.h"
#include "music/clock.h"
#include "music/player_rig.h"
#include "music/song_builder.h"
#include "pc/gf1.h"

namespace {

constexpr int kVoicesPlaying = 10;
constexpr std::size_t kChunkFrames = 1024;

void Gf1RenderTenVoices(benchmark::State& state) {
  using namespace card_ports;
  pc::Gf1 card;
  Run(card);
  constexpr std::uint32_t kSampleBytes = 4096;
  for (std::uint32_t a = 0; a < kSampleBytes; ++a) Poke(card, a, static_cast<std::uint8_t>(a * 7));
  for (int v = 0; v < kVoicesPlaying; ++v) {
    Select(card, v);
    WriteAddress(card, kStartHigh, 0);
    WriteAddress(card, kEndHigh, kSampleBytes);
    WriteAddress(card, kCurrentHigh, 0);
    Write16(card, kFrequency, static_cast<std::uint16_t>(0x0180 + 0x0100 * v));  // below and above a byte a frame
    Write16(card, kVolume, static_cast<std::uint16_t>(0xE000 + 0x0100 * v));
    Write8(card, kPan, static_cast<std::uint8_t>(v % 2 ? 12 : 4));
    Write8(card, kControl, 0x08);
  }
  std::vector<std::int16_t> out(2 * kChunkFrames);
  for (auto _ : state) {
    card.Render(out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kChunkFrames));
  state.SetLabel("items: GF1 frames");
}
BENCHMARK(Gf1RenderTenVoices);

// A row with a note, a volume and a command on each of the ten channels.
std::vector<std::uint8_t> BusySong(std::uint8_t speed) {
  s3m::Pattern pattern;
  for (auto& row : pattern.rows) {
    for (int c = 0; c < kVoicesPlaying; ++c) {
      row.push_back({.channel = c, .note = static_cast<std::uint8_t>(0x30 + c), .volume = 48, .command = 4, .info = 0x01});
    }
  }
  return music_testing::Song(speed, {pattern}, std::vector<std::uint8_t>(256, 0));
}

void PlayerTick(benchmark::State& state) {
  music_testing::PlayerRig rig(BusySong(static_cast<std::uint8_t>(state.range(0))));
  rig.Start();
  for (auto _ : state) {
    music::PlayerTick();
    if (music::OrdersLeft == 0) {  // rewind the song
      music::OrdersLeft = 256;
      music::OrderSlot = music::kFirstOrderSlot;
      music::Row = music::kRowBeforeFirst;
    }
  }
  state.SetLabel(state.range(0) == 1 ? "a ten-note row every tick" : "speed 6: a ten-note row every 6th tick");
}
BENCHMARK(PlayerTick)->Arg(1)->Arg(6);

}  // namespace
