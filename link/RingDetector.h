// RingDetector: finds the ring signals in what a control-link modem sends
// while it waits for calls.
//
// The modem reports each ring as a result line of its own: "RING" in words
// (with "V1", as Initialize sets it) or "2" as a number (with "V0"). Lines
// end at CR or LF; a line split over several blocks counts once, when it
// ends. A line counts as a ring when it is "2", or when its first word is
// "RING" (so "RING 1" and "RING A" of distinctive ringing count, while
// "RINGING", "NO CARRIER" and caller-id lines do not). Anything else is
// not a ring. A line longer than kMaxLine without an end is dropped.
//
// Threads: one thread at a time (the port's reader thread); copyable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace bw {

class RingDetector {
 public:
  static constexpr size_t kMaxLine = 128;

  // Takes one received block; returns how many rings ended in it.
  int Feed(std::span<const uint8_t> block);

 private:
  std::string line_;       // the line received so far
  bool overlong_ = false;  // dropping the rest of a line that was too long
};

}  // namespace bw
