// The module as the page in 64 KiB has it: carried whole. There the
// composer's score reader and synthesiser weigh more, compressed as the page
// is served, than the samples they would make.
#include "assets/assets.h"
#include "generators/carried.h"

CORVAXIL_EMBEDDED(music_s3m)

namespace assets {

using ModuleBytes = std::array<std::uint8_t, kModuleArea>;

const ModuleBytes& MusicModule() {
  static const auto data = CARRIED(ModuleBytes, music_s3m);
  return data;
}

}  // namespace assets
