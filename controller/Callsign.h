// The station's callsign as the station takes it: what its identification
// can send in CW and what its settings read back.
// Threads: plain functions; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bw {

// Amateur callsigns with their suffixes ("VE3ABC/VY2") stay well under it.
inline constexpr size_t kMaxCallsignLength = 20;

// `text` upper-cased with its blanks removed, or "" when what is left is
// empty, longer than kMaxCallsignLength, or holds anything but letters,
// digits and "/" (which CW could not send, or not as the owner meant).
std::string NormalizeCallsign(std::string_view text);

}  // namespace bw
