#include "link/SerialLineEvents.h"

#include "platform/serial/ModemStatusBits.h"

namespace bw {

std::vector<LineEvent> LineEventsBetween(const LineSnapshot& before,
                                         const LineSnapshot& after) {
  std::vector<LineEvent> events;
  if (before.status && after.status) {
    // XOR leaves the bits that differ, whichever way they went: 0x90 to 0x80 gives 0x10, a CTS
    // change, and the event carries 0x80.
    const uint32_t changed = *before.status ^ *after.status;
    if (changed & kStatusCts) events.push_back({kEventCts, *after.status});
    if (changed & kStatusDsr) events.push_back({kEventDsr, *after.status});
    if (changed & kStatusCd) events.push_back({kEventCd, *after.status});
  }
  if (before.errors && after.errors) {
    const LineErrorCounts& b = *before.errors;
    const LineErrorCounts& a = *after.errors;
    uint32_t bits = 0;
    // Tested for a difference, not an increase, so a count that wraps from 0xFFFFFFFF to 0 is
    // still noticed.
    if (a.buf_overrun != b.buf_overrun) bits |= kErrorRxOver;
    if (a.overrun != b.overrun) bits |= kErrorOverrun;
    if (a.parity != b.parity) bits |= kErrorParity;
    if (a.frame != b.frame) bits |= kErrorFrame;
    if (bits) events.push_back({kEventLineError, bits});
  }
  return events;
}

}  // namespace bw
