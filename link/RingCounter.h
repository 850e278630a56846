// RingCounter: counts the ring signals of the control-link modem in bursts
// and says when the transmitter is to be toggled.
//
// A ring within 10 s of the previous one (unsigned tick difference, so the
// tick may wrap) belongs to the same burst; a later one starts a new burst
// at 1. A burst toggles exactly once, on the ring that brings its count to
// `ModemRings`; further rings of the same burst do nothing.
// Threads: main thread only (the handler of WM_LINK_RING).
#pragma once

#include <cstdint>

namespace bw {

class ActivityLog;

class RingCounter {
 public:
  static constexpr uint32_t kBurstGapMs = 10000;

  // Counts a ring at tick `now`. Returns true when the transmitter's
  // enabled state is to be toggled now, after logging the warning that
  // says so; the caller then toggles it.
  bool OnLinkRing(uint32_t now, int modem_rings, ActivityLog& log);
  // The same without the log entry.
  bool Count(uint32_t now, int modem_rings);
  // Rings in the current burst.
  int RingCount() const { return ring_count_; }

 private:
  uint32_t last_ring_tick_ = 0;
  int ring_count_ = 0;
};

}  // namespace bw
