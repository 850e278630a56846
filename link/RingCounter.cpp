#include "link/RingCounter.h"

#include "platform/ActivityLog.h"

namespace bw {

bool RingCounter::Count(uint32_t now, int modem_rings) {
  // The very first ring gives 1 on either branch, because ring_count_ starts at 0.
  ring_count_ = now - last_ring_tick_ <= kBurstGapMs ? ring_count_ + 1 : 1;
  last_ring_tick_ = now;
  return ring_count_ == modem_rings;
}

bool RingCounter::OnLinkRing(uint32_t now, int modem_rings, ActivityLog& log) {
  if (!Count(now, modem_rings)) return false;
  log.LogWarning("kRingsToggleTransmitter");
  return true;
}

}  // namespace bw
