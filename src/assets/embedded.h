// The files the build links into the program (cmake's data library) are
// reached through a pair of symbols each: corvaxil_NAME and corvaxil_NAME_end.
#pragma once

#include <cstdint>

#define CORVAXIL_EMBEDDED(name)                    \
  extern "C" const std::uint8_t corvaxil_##name[]; \
  extern "C" const std::uint8_t corvaxil_##name##_end[];
