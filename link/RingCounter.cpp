#include "link/RingCounter.h"

#include "platform/ActivityLog.h"

bool RingCounter::OnLinkRing(uint32_t now, int modem_rings, ActivityLog& log) {
  ring_count_ = now - last_ring_tick_ <= kBurstGapMs ? ring_count_ + 1 : 1;
  last_ring_tick_ = now;
  if (ring_count_ != modem_rings) return false;
  log.LogWarning("kRingsToggleTransmitter");
  return true;
}
