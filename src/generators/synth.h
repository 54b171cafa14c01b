// Renders an instrument recipe to unsigned 8-bit sample data.
//
// The output must be the same on every machine, so the maths uses only the
// basic IEEE operations (the target is built without contracted multiply-
// adds) and its own sine and exponential instead of the C library's, and
// noise comes from a seeded generator of its own.
#pragma once

#include <cstdint>
#include <vector>

#include "generators/score.h"

namespace composer {

std::vector<std::uint8_t> RenderInstrument(const Instrument& ins);

}  // namespace composer
