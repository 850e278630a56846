#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/MessageIds.h"
#include "platform/QtMessageLoop.h"
#include "platform/VirtualTimeLoop.h"

namespace bw {

namespace {

// Records what the loop handled, with the virtual time it happened at.
struct Recorder {
  explicit Recorder(VirtualTimeLoop& l) : loop(l) {
    loop.SetHandler([this](const Message& m) {
      seen.push_back({m.id, m.wparam, loop.Elapsed()});
      if (on_message) on_message(m);
    });
  }
  struct Seen {
    uint32_t id;
    uintptr_t wparam;
    uint64_t at;
    bool operator==(const Seen&) const = default;
  };
  VirtualTimeLoop& loop;
  std::vector<Seen> seen;
  std::function<void(const Message&)> on_message;
};

TEST(VirtualTimeLoopTest, PeriodicTimerFiresEveryPeriodUntilKilled) {
  VirtualTimeLoop loop;
  Recorder rec(loop);
  loop.SetTimer(5, 100);
  loop.RunFor(350);
  loop.KillTimer(5);
  loop.RunFor(1000);
  EXPECT_EQ(rec.seen,
            (std::vector<Recorder::Seen>{
                {WM_TIMER, 5, 100}, {WM_TIMER, 5, 200}, {WM_TIMER, 5, 300}}));
}

TEST(VirtualTimeLoopTest, OneShotHandlerKillsItsTimerAndSetTimerReplaces) {
  VirtualTimeLoop loop;
  Recorder rec(loop);
  rec.on_message = [&](const Message& m) {
    if (m.id == WM_TIMER && m.wparam == 6) loop.KillTimer(6);
  };
  loop.SetTimer(6, 50);
  loop.SetTimer(7, 400);
  loop.RunFor(100);
  loop.SetTimer(7, 1000);  // replaced: counts from now
  loop.RunFor(2000);
  EXPECT_EQ(rec.seen,
            (std::vector<Recorder::Seen>{
                {WM_TIMER, 6, 50}, {WM_TIMER, 7, 1100}, {WM_TIMER, 7, 2100}}));
}

TEST(VirtualTimeLoopTest, DelayedCallsKeepTheirOrderAndTime) {
  VirtualTimeLoop loop;
  Recorder rec(loop);
  auto done = [&loop](uintptr_t n) {
    return [&loop, n] { loop.Post(MM_WOM_DONE, n); };
  };
  loop.PostDelayed(100, done(1));
  loop.PostDelayed(100, done(2));
  loop.PostDelayed(50, done(3));
  loop.RunFor(99);
  ASSERT_EQ(rec.seen.size(), 1u);
  loop.RunFor(1);
  EXPECT_EQ(rec.seen, (std::vector<Recorder::Seen>{{MM_WOM_DONE, 3, 50},
                                                   {MM_WOM_DONE, 1, 100},
                                                   {MM_WOM_DONE, 2, 100}}));
}

TEST(VirtualTimeLoopTest, TickWrapsAndClockFollowsVirtualTime) {
  VirtualTimeLoop loop(1'000'000, 0xFFFFFF00u);
  const uint32_t then = loop.Tick();
  loop.RunFor(2500);
  EXPECT_LT(loop.Tick(), then);  // wrapped
  EXPECT_EQ(loop.Tick() - then, 2500u);
  EXPECT_EQ(loop.Now(), 1'000'002);
}

TEST(VirtualTimeLoopTest, SourceThreadWaitsInLoopTime) {
  VirtualTimeLoop loop;
  Recorder rec(loop);
  // A source that posts every 50 ms of loop time, five times.
  std::jthread source = loop.StartThread([&](std::stop_token stop) {
    for (int i = 0; i < 5 && loop.WaitFor(stop, 50); ++i) loop.Post(kMsgApp, i);
  });
  loop.RunFor(1000);
  ASSERT_EQ(rec.seen.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(rec.seen[i].at, 50u * (i + 1));
}

TEST(VirtualTimeLoopTest, StopEndsAVirtualWaitAtOnce) {
  VirtualTimeLoop loop;
  std::atomic<bool> finished_wait{false};
  std::jthread source = loop.StartThread([&](std::stop_token stop) {
    finished_wait = loop.WaitFor(stop, 3'600'000);
  });
  loop.Settle();
  source.request_stop();
  source.join();
  EXPECT_FALSE(finished_wait);
  EXPECT_EQ(loop.Elapsed(), 0u);
}

TEST(VirtualTimeLoopTest, SendFromAnotherThreadWaitsUntilHandled) {
  VirtualTimeLoop loop;
  int value = 0;
  loop.SetHandler(
      [&](const Message& m) { value = static_cast<int>(m.wparam); });
  std::atomic<bool> returned{false};
  std::jthread sender = loop.StartThread([&](std::stop_token) {
    loop.Send(WM_STATUS_QUERY, 42);
    returned = (value == 42);  // handled before Send returned
  });
  loop.RunFor(10);
  sender.join();
  EXPECT_TRUE(returned);
}

TEST(VirtualTimeLoopTest, NestedPumpIsRefused) {
  VirtualTimeLoop loop;
  bool nested_result = true;
  loop.SetHandler([&](const Message&) { nested_result = loop.Pump(10); });
  loop.Post(kMsgApp);
  EXPECT_TRUE(loop.Pump(100));
  EXPECT_FALSE(nested_result);
}

TEST(VirtualTimeLoopTest, DispatchOnlyLeavesOtherMessagesQueued) {
  VirtualTimeLoop loop;
  Recorder rec(loop);
  int done_count = 0;
  rec.on_message = [&](const Message& m) {
    if (m.id == MM_WOM_DONE) ++done_count;
  };
  loop.Post(kMsgApp + 1);
  loop.PostDelayed(300, [&] { loop.Post(MM_WOM_DONE, 1); });
  loop.PostDelayed(600, [&] { loop.Post(MM_WOM_DONE, 2); });
  EXPECT_TRUE(loop.DispatchOnly(
      MM_WOM_DONE, [&] { return done_count == 2; }, 5000));
  EXPECT_EQ(loop.Elapsed(), 600u);
  ASSERT_EQ(rec.seen.size(), 2u);
  loop.Settle();
  EXPECT_EQ(rec.seen.back().id, kMsgApp + 1);
}

TEST(VirtualTimeLoopTest, DispatchOnlyGivesUpAtTheTimeout) {
  VirtualTimeLoop loop;
  Recorder rec(loop);
  EXPECT_FALSE(loop.DispatchOnly(
      MM_WOM_DONE, [] { return false; }, 250));
  EXPECT_EQ(loop.Elapsed(), 250u);
}

class QtMessageLoopTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "platform_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  }
};

TEST_F(QtMessageLoopTest, PostFromThreadsAndTimersReachTheMainThread) {
  QtMessageLoop loop;
  std::vector<uint32_t> ids;
  bool on_main = true;
  loop.SetHandler([&](const Message& m) {
    on_main = on_main && loop.IsMainThread();
    ids.push_back(m.id == WM_TIMER ? WM_TIMER : m.id);
    if (m.id == WM_TIMER) loop.KillTimer(static_cast<uint32_t>(m.wparam));
  });
  std::jthread poster([&] { loop.Post(kMsgApp + 1); });
  poster.join();
  loop.SetTimer(3, 10);
  loop.PostDelayed(30, [&] { loop.Post(kMsgApp + 2); });
  loop.Pump(150);
  EXPECT_TRUE(on_main);
  EXPECT_EQ(ids, (std::vector<uint32_t>{kMsgApp + 1, WM_TIMER, kMsgApp + 2}));
}

TEST_F(QtMessageLoopTest, SendBlocksUntilTheMainThreadHandledIt) {
  QtMessageLoop loop;
  std::atomic<int> value{0};
  loop.SetHandler(
      [&](const Message& m) { value = static_cast<int>(m.wparam); });
  std::atomic<bool> ok{false};
  std::jthread sender([&] {
    loop.Send(WM_REMOTE_COMMAND, 7);
    ok = value == 7;
  });
  for (int i = 0; i < 100 && !ok; ++i) loop.Pump(10);
  sender.join();
  EXPECT_TRUE(ok);
}

TEST_F(QtMessageLoopTest, WaitForReturnsFalseOnStop) {
  QtMessageLoop loop;
  std::stop_source stop;
  stop.request_stop();
  EXPECT_FALSE(loop.WaitFor(stop.get_token(), 10'000));
  EXPECT_TRUE(loop.WaitFor(std::stop_token(), 1));
}

}  // namespace

}  // namespace bw
