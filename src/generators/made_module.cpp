// The module as the program that makes its data has it: the module's bytes
// before its first sample (header, orders, instruments' headers, patterns)
// carried, and the samples rendered from the score's instruments by the
// composer's own code and laid out as it lays them.
#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "assets/assets.h"
#include "generators/carried.h"
#include "generators/s3m_writer.h"
#include "generators/score.h"
#include "generators/synth.h"

CORVAXIL_EMBEDDED(module_head)
CORVAXIL_EMBEDDED(song_instruments)

namespace assets {

using ModuleBytes = std::array<std::uint8_t, kModuleArea>;

// The samples lie after the carried bytes, as the composer lays them out.
const ModuleBytes& MusicModule() {
  static const auto data = [] {
    auto module = CARRIED(ModuleBytes, module_head);
    const std::string_view text(reinterpret_cast<const char*>(corvaxil_song_instruments),
                                static_cast<std::size_t>(corvaxil_song_instruments_end - corvaxil_song_instruments));
    std::vector<std::vector<std::uint8_t>> samples;
    for (const auto& instrument : composer::ParseInstruments(text, "song.score")) {
      samples.push_back(composer::RenderInstrument(instrument));
    }
    const std::vector<std::size_t> offsets = composer::SampleOffsets(samples);
    const auto first = module.begin() + (corvaxil_module_head_end - corvaxil_module_head);
    auto at = first;
    for (std::size_t i = 0; i < samples.size(); ++i) {
      // Samples past the module's area are a build fault: it stops here.
      if (offsets[i] + samples[i].size() > static_cast<std::size_t>(module.end() - first)) std::abort();
      at = std::fill_n(at, first + static_cast<std::ptrdiff_t>(offsets[i]) - at, composer::kSilence);
      at = std::copy(samples[i].begin(), samples[i].end(), at);
    }
    return module;
  }();
  return data;
}

}  // namespace assets
