// CarrierScript: the receiver's carrier line of the simulated radio, as a
// text with one change per line, "SECONDS on" or "SECONDS off" (station
// seconds, decimals allowed, in rising order). Blank lines and lines
// starting with "#" are ignored.
//
//   # a user keys up for 12 seconds
//   2.5 on
//   14.5 off
//
// Threads: pure functions.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Result.h"

namespace bw {

struct CarrierChange {
  uint64_t at_ms = 0;  // station time
  bool on = false;
  bool operator==(const CarrierChange&) const = default;
};

// The changes of `text`, or kCarrierLineBad (the line number, what is
// wrong) for the first line that is not a change: an unknown word, a
// number that is missing, negative or not a number, anything after the
// word, a time earlier than the line before, or over 100 days.
Result<std::vector<CarrierChange>> ParseCarrierScript(std::string_view text);

}  // namespace bw
