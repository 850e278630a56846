// Whether bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
// Threads: a plain function; any thread.
#pragma once

#include <string_view>

namespace bw {

bool IsValidUtf8(std::string_view text);

}  // namespace bw
