#include "link/RingDetector.h"

#include <string_view>

namespace bw {

namespace {

bool IsRing(std::string_view line) {
  const size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  line.remove_prefix(first);
  line = line.substr(0, line.find_last_not_of(' ') + 1);
  if (line == "2") return true;
  return line.starts_with("RING") && (line.size() == 4 || line[4] == ' ');
}

}  // namespace

int RingDetector::Feed(std::span<const uint8_t> block) {
  int rings = 0;
  for (uint8_t byte : block) {
    const char c = static_cast<char>(byte);
    if (c == '\r' || c == '\n') {
      // In "RING\r\n" the CR ends the ring line and the LF ends an empty one, which IsRing
      // rejects, so the pair counts once.
      if (!overlong_ && IsRing(line_)) ++rings;
      line_.clear();
      overlong_ = false;
      continue;
    }
    if (overlong_) continue;
    // The 129th character drops the line; the flag then holds until CR or LF, so the tail is not
    // read as a line of its own.
    if (line_.size() == kMaxLine) {
      line_.clear();
      overlong_ = true;
      continue;
    }
    line_ += c;
  }
  return rings;
}

}  // namespace bw
