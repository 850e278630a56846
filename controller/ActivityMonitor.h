// ActivityMonitor: decides whether the channel has been quiet long enough
// for a scheduled announcement to start.
//
// A quiet period begins when the receiver's activity ends. A transmission
// shorter than the ignore time leaves the quiet period running (a short
// "kerchunk" does not restart the wait); one that lasts the ignore time or
// longer breaks it, and a new quiet period begins when it ends. The channel
// counts as quiet once the quiet period has lasted the inactivity time and
// the last activity ended at least the hold-off (5 s) ago. At construction
// both the quiet period and the last activity's end are "now", so right
// after start-up the channel counts as busy until the inactivity time has
// passed.
//
// Times are the loop's wrapping millisecond ticks, passed in by the caller;
// all differences are taken unsigned.
// Threads: one (the main thread).
#pragma once

#include <cstdint>
#include <optional>

namespace bw {

class ActivityMonitor {
 public:
  static constexpr uint32_t kHoldOffMs = 5000;

  explicit ActivityMonitor(uint32_t now);

  // The InactivityTime and IgnoreTime settings, in seconds (negative
  // values count as 0).
  void SetTimes(int inactivity_seconds, int ignore_seconds);

  // The receiver's carrier as it is now; called at each carrier change and
  // on every tick, so that a long transmission breaks the quiet period
  // while it is still going on.
  void Update(bool active, uint32_t now);
  bool IsQuiet(uint32_t now) const;

 private:
  bool state_ = false;
  std::optional<uint32_t> activity_end_;  // none while active
  std::optional<uint32_t> activity_start_;
  std::optional<uint32_t> quiet_since_;  // none when broken
  uint32_t inactivity_ms_ = 60000;
  uint32_t ignore_ms_ = 15000;
};

}  // namespace bw
