// The line events a serial port reports when its lines were looked at
// twice: which of CTS, DSR and CD changed, and which receive errors were
// counted in between.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/serial/TtyPort.h"

namespace bw {

// Event masks, in the values the port's callers know.
inline constexpr uint32_t kEventCts = 0x08;
inline constexpr uint32_t kEventDsr = 0x10;
inline constexpr uint32_t kEventCd = 0x20;
inline constexpr uint32_t kEventLineError = 0x80;

// Error bits that come with kEventLineError.
inline constexpr uint32_t kErrorRxOver =
    0x01;  // the driver's buffer overflowed
inline constexpr uint32_t kErrorOverrun =
    0x02;  // the UART's register overflowed
inline constexpr uint32_t kErrorParity = 0x04;
inline constexpr uint32_t kErrorFrame = 0x08;

// One look at the lines; a part the device could not report is empty.
struct LineSnapshot {
  std::optional<uint32_t> status;
  std::optional<LineErrorCounts> errors;
};

struct LineEvent {
  uint32_t mask;
  uint32_t value;  // the new status word, or the error bits
  bool operator==(const LineEvent&) const = default;
};

// One event per changed line, CTS, DSR, CD in that order, each with the
// new status word; then one line-error event if any error count moved.
// Nothing is reported for a part missing from either snapshot.
std::vector<LineEvent> LineEventsBetween(const LineSnapshot& before,
                                         const LineSnapshot& after);

}  // namespace bw
