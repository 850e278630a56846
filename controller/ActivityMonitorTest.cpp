#include <gtest/gtest.h>

#include <vector>

#include "controller/ActivityMonitor.h"

namespace bw {

namespace {

// A receiver history: carrier on from `on_ms` to `off_ms`, fed to the
// monitor every 100 ms as the controller's tick does.
struct Burst {
  uint32_t on_ms;
  uint32_t off_ms;
};

struct QuietCase {
  const char* what;
  int inactivity_s;
  int ignore_s;
  std::vector<Burst> bursts;
  uint32_t first_quiet_ms;  // when IsQuiet first holds after the first burst
};

const QuietCase kQuietCases[] = {
    {"start-up holds for the inactivity time", 60, 15, {}, 60000},
    {"start-up with a short inactivity time still waits the hold-off",
     2,
     15,
     {},
     5000},
    {"a short transmission only adds the hold-off after its end",
     60,
     15,
     {{70000, 80000}},
     85000},
    {"a long transmission restarts the whole wait from its end",
     60,
     15,
     {{70000, 90000}},
     150000},
    {"exactly the ignore time counts as long",
     60,
     15,
     {{70000, 85000}},
     145000},
    {"a short one inside the start-up wait does not extend it",
     60,
     15,
     {{10000, 20000}},
     60000},
    {"two short bursts do not add up",
     60,
     15,
     {{70000, 80000}, {81000, 91000}},
     96000},
    {"ignore time 0: any transmission restarts the wait",
     60,
     0,
     {{70000, 70500}},
     130500},
};

TEST(ActivityMonitorTest, QuietRulesFollowTheTable) {
  for (const QuietCase& c : kQuietCases) {
    SCOPED_TRACE(c.what);
    const uint32_t base = 4'294'000'000u;  // the tick wraps on the way
    ActivityMonitor monitor(base);
    monitor.SetTimes(c.inactivity_s, c.ignore_s);
    const uint32_t from = c.bursts.empty() ? 0 : c.bursts.front().on_ms;
    uint32_t first_quiet = 0;
    bool found = false;
    for (uint32_t t = 0; t <= 400000 && !found; t += 100) {
      bool active = false;
      for (const Burst& b : c.bursts) active |= t >= b.on_ms && t < b.off_ms;
      monitor.Update(active, base + t);
      if (t >= from && monitor.IsQuiet(base + t)) {
        first_quiet = t;
        found = true;
      }
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(first_quiet, c.first_quiet_ms);
  }
}

TEST(ActivityMonitorTest, NeverQuietWhileTheCarrierIsOn) {
  ActivityMonitor monitor(0);
  monitor.SetTimes(1, 1000);  // a long ignore time keeps the period going
  monitor.Update(true, 100000);
  EXPECT_FALSE(monitor.IsQuiet(100000));
  EXPECT_FALSE(monitor.IsQuiet(900000));
  monitor.Update(false, 900000);
  EXPECT_FALSE(monitor.IsQuiet(904999));
  EXPECT_TRUE(monitor.IsQuiet(905000));
}

TEST(ActivityMonitorTest, LongTransmissionBreaksTheQuietEvenWithoutTicks) {
  // Only the carrier changes are reported: the drop itself must notice
  // that the transmission lasted the ignore time.
  ActivityMonitor monitor(0);
  monitor.SetTimes(60, 15);
  monitor.Update(true, 100000);
  monitor.Update(false, 116000);
  EXPECT_FALSE(monitor.IsQuiet(175999));
  EXPECT_TRUE(monitor.IsQuiet(176000));
}

}  // namespace

}  // namespace bw
