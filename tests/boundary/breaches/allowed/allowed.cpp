// What the show does: the standard library, the C library's memory calls,
// exceptions, and the layer below.
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "below/below.h"

std::string Allowed(const std::vector<int>& values) {
  std::vector<int> copy(values.size());
  if (!values.empty()) std::memcpy(copy.data(), values.data(), values.size() * sizeof(int));
  if (copy.size() > 3) throw std::logic_error("too many");
  return std::to_string(Below(copy.empty() ? 0 : copy[0]));
}
