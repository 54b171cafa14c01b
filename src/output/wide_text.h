// UTF-8, as paths and arguments are kept inside, to UTF-16 at the Windows
// calls and back. Bytes that are not UTF-8 become U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace output {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

}  // namespace output
