// The whole road from a score to its module: the score read, its
// instruments rendered, the releases written and the song laid out as S3M.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace composer {

// Throws ScoreError, its message led by `name`, for a score mistake.
std::vector<std::uint8_t> ComposeModule(std::string_view score, const std::string& name);

}  // namespace composer
