/*
 * Parses, renders, adds releases and writes in that order, passing one song and its sample list
 * along.
 */
#include "generators/compose.h"

#include "generators/releases.h"
#include "generators/s3m_writer.h"
#include "generators/score.h"
#include "generators/synth.h"

namespace composer {

std::vector<std::uint8_t> ComposeModule(std::string_view score, const std::string& name) {
  // Stays outside the try: ParseScore gets the name itself, so its errors skip the prefix added
  // below.
  Song song = ParseScore(score, name);
  try {
    std::vector<std::vector<std::uint8_t>> samples;
    for (const auto& ins : song.instruments) samples.push_back(RenderInstrument(ins));
    WriteReleases(song, samples);
    return WriteS3m(song, samples);
  } catch (const ScoreError& e) {
    throw ScoreError(name + ": " + e.what());
  }
}

}  // namespace composer
