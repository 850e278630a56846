#include "controller/ActivityMonitor.h"

#include <algorithm>

namespace bw {

namespace {

uint32_t SecondsToMs(int seconds) {
  return static_cast<uint32_t>(std::clamp(seconds, 0, 4'000'000)) * 1000u;
}

}  // namespace

ActivityMonitor::ActivityMonitor(uint32_t now)
    : activity_end_(now), quiet_since_(now) {}

void ActivityMonitor::SetTimes(int inactivity_seconds, int ignore_seconds) {
  inactivity_ms_ = SecondsToMs(inactivity_seconds);
  ignore_ms_ = SecondsToMs(ignore_seconds);
}

void ActivityMonitor::Update(bool active, uint32_t now) {
  if (active && !state_) {
    activity_end_.reset();
    activity_start_ = now;
  }
  if (!active && state_) {
    // A long transmission breaks the quiet period even when no tick saw
    // it pass the ignore time; the new period begins at its end.
    if (activity_start_ && now - *activity_start_ >= ignore_ms_) {
      quiet_since_.reset();
    }
    activity_end_ = now;
    activity_start_.reset();
    if (!quiet_since_) quiet_since_ = now;
  }
  state_ = active;
  if (activity_start_ && now - *activity_start_ >= ignore_ms_) {
    quiet_since_.reset();
  }
}

bool ActivityMonitor::IsQuiet(uint32_t now) const {
  if (!quiet_since_ || now - *quiet_since_ < inactivity_ms_) return false;
  if (!activity_end_) return false;
  return now - *activity_end_ >= kHoldOffMs;
}

}  // namespace bw
