#include <gtest/gtest.h>

#include <vector>

#include "link/RingCounter.h"
#include "platform/MessageIds.h"
#include "platform/VirtualTimeLoop.h"
#include "platform/testing/LogRecorder.h"

namespace bw {

namespace {

// The station's handling of WM_LINK_RING in virtual time: rings are posted
// at given times and the times of the toggles are recorded.
class RingCounterTest : public ::testing::Test {
 protected:
  explicit RingCounterTest(uint32_t start_tick = 0)
      : loop_(1'700'000'000, start_tick) {}

  void Run(int modem_rings, const std::vector<uint64_t>& ring_times_ms) {
    loop_.SetHandler([&](const Message& m) {
      if (m.id != WM_LINK_RING) return;
      if (counter_.OnLinkRing(loop_.Tick(), modem_rings, activity_)) {
        toggles_.push_back(loop_.Elapsed());
      }
      counts_.push_back(counter_.RingCount());
    });
    uint64_t now = 0;
    for (uint64_t at : ring_times_ms) {
      loop_.RunFor(at - now);
      now = at;
      loop_.Post(WM_LINK_RING);
      loop_.Settle();
    }
  }

  VirtualTimeLoop loop_;
  ActivityLog activity_{loop_};
  LogRecorder log_{activity_};
  RingCounter counter_;
  std::vector<int> counts_;        // the count after each ring
  std::vector<uint64_t> toggles_;  // when the transmitter was toggled
};

TEST_F(RingCounterTest, ThreeRingsToggleOnceAtTheThirdAndANewBurstCountsAgain) {
  // The fourth ring raises the count to 4 and toggles nothing. The gap from 16000 to 27001 is
  // 11001 ms, so the count restarts at 1 and reaches 3 again at 35000.
  Run(3, {4000, 8000, 12000, 16000, 27001, 31000, 35000});
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 1, 2, 3}), counts_);
  EXPECT_EQ((std::vector<uint64_t>{12000, 35000}), toggles_);
  EXPECT_EQ((std::vector<std::string>{"W: Ring signals detected on control "
                                      "link; toggling transmitter state",
                                      "W: Ring signals detected on control "
                                      "link; toggling transmitter state"}),
            log_.Lines());
}

TEST_F(RingCounterTest, WithOneRingEveryCallTogglesOnItsFirstRing) {
  Run(1, {1000, 7000, 13000, 30000, 36000});
  EXPECT_EQ((std::vector<uint64_t>{1000, 30000}), toggles_);
}

TEST_F(RingCounterTest, AGapOfExactlyTenSecondsStaysInTheBurst) {
  // 11000 - 1000 is 10000, still within the limit; 21001 - 11000 is 10001 and starts a new burst.
  Run(2, {1000, 11000, 21001});
  EXPECT_EQ((std::vector<int>{1, 2, 1}), counts_);
  EXPECT_EQ((std::vector<uint64_t>{11000}), toggles_);
}

TEST_F(RingCounterTest, ABurstShorterThanModemRingsNeverToggles) {
  // The first burst ends at 3 and the second at 2; counts are not carried over to make up the 4.
  Run(4, {1000, 5000, 9000, 30000, 34000});
  EXPECT_TRUE(toggles_.empty());
  EXPECT_TRUE(log_.Lines().empty());
}

class RingCounterWrapTest : public RingCounterTest {
 protected:
  RingCounterWrapTest() : RingCounterTest(0xFFFFFFFFu - 3000) {}
};

TEST_F(RingCounterWrapTest, ABurstAcrossTheTickWrapStaysOneBurst) {
  // The ring at 1000 has tick 0xFFFFFFFF - 2000 and the one at 5000 has tick 1999; their unsigned
  // difference is still 4000.
  Run(3, {1000, 5000, 9000});  // the tick wraps between the first two rings
  EXPECT_EQ((std::vector<int>{1, 2, 3}), counts_);
  EXPECT_EQ((std::vector<uint64_t>{9000}), toggles_);
}

}  // namespace

}  // namespace bw
