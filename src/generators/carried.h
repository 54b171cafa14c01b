// What the program that makes its data carries: blobs the build links in
// (corvaxil_embed), each copied into the array the show reads it from.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "assets/embedded.h"

namespace assets {

// A carried blob copied into its array; the build gives each its exact size.
template <typename Array>
Array Carried(const std::uint8_t* begin, const std::uint8_t* end) {
  Array out{};
  std::memcpy(out.data(), begin, std::min<std::size_t>(static_cast<std::size_t>(end - begin), sizeof out));
  return out;
}

}  // namespace assets

#define CARRIED(type, name) ::assets::Carried<type>(corvaxil_##name, corvaxil_##name##_end)
