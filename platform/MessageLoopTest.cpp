#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/MessageIds.h"
#include "platform/QtMessageLoop.h"
#include "platform/VirtualTimeLoop.h"

namespace bw {

namespace {

// Records what the loop handled, with the virtual time it happened at.
struct Recorder {
  // The handler captures `this`, so a Recorder must stay where it was built and the loop must not
  // dispatch after it is gone. Declaring it after the loop is fine as long as nothing runs the
  // loop during destruction.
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
  // The tick starts 256 ms before the 32-bit wrap, so after 2500 ms it reads 2244. The unsigned
  // difference still gives 2500, and the clock shows only the 2 whole seconds.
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
  // Post number i follows i + 1 waits of 50 ms, so the times run from 50 to 250 with no drift.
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
  // Loop time has not moved, so the hour's wait was cut short by the stop and not played through.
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
  // Starts as true, so the final check also fails if the handler never ran.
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

TEST(MessageRoutingTest, ClaimedIdsGoToTheirOwnerOthersToTheFallback) {
  VirtualTimeLoop loop;
  Recorder fallback(loop);
  std::vector<uintptr_t> owned;
  {
    Registration claim = loop.On(
        WM_CHANNEL_DONE, [&](const Message& m) { owned.push_back(m.wparam); });
    ASSERT_TRUE(claim.IsActive());
    loop.Post(WM_CHANNEL_DONE, 3);
    loop.Post(WM_DTMF_DIGIT, '5');
    loop.Settle();
  }
  loop.Post(WM_CHANNEL_DONE, 4);  // the owner is gone
  loop.Settle();
  EXPECT_EQ(owned, (std::vector<uintptr_t>{3}));
  EXPECT_EQ(fallback.seen,
            (std::vector<Recorder::Seen>{{WM_DTMF_DIGIT, '5', 0},
                                         {WM_CHANNEL_DONE, 4, 0}}));
}

TEST(MessageRoutingTest, AnIdHasOneOwnerAndARefusedClaimTakesNothingAway) {
  VirtualTimeLoop loop;
  int first = 0, second = 0;
  Registration a = loop.On(kMsgApp + 1, [&](const Message&) { ++first; });
  {
    Registration refused =
        loop.On(kMsgApp + 1, [&](const Message&) { ++second; });
    EXPECT_FALSE(refused.IsActive());
  }
  loop.Post(kMsgApp + 1);
  loop.Settle();
  Registration moved = std::move(a);  // the claim travels with the object
  EXPECT_FALSE(a.IsActive());
  loop.Post(kMsgApp + 1);
  loop.Settle();
  moved.Cancel();
  Registration b = loop.On(kMsgApp + 1, [&](const Message&) { ++second; });
  EXPECT_TRUE(b.IsActive());
  loop.Post(kMsgApp + 1);
  loop.Settle();
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 1);
  EXPECT_FALSE(loop.On(WM_TIMER, [](const Message&) {}).IsActive());
}

TEST(MessageRoutingTest, TimerOwnerGetsItsTicksAndItsCancelKillsTheTimer) {
  VirtualTimeLoop loop;
  Recorder fallback(loop);
  std::vector<uint64_t> ticks;
  Registration timer =
      loop.OnTimer(5, [&] { ticks.push_back(loop.Elapsed()); });
  loop.SetTimer(5, 100);
  loop.SetTimer(9, 250);
  loop.RunFor(300);
  timer.Cancel();
  loop.KillTimer(9);
  loop.RunFor(1000);
  EXPECT_EQ(ticks, (std::vector<uint64_t>{100, 200, 300}));
  EXPECT_EQ(fallback.seen, (std::vector<Recorder::Seen>{{WM_TIMER, 9, 250}}));
}

TEST(MessageRoutingTest, AHandlerMayCancelItsOwnRegistration) {
  VirtualTimeLoop loop;
  Recorder fallback(loop);
  int calls = 0;
  Registration once;
  once = loop.OnTimer(3, [&] {
    ++calls;
    once.Cancel();  // a one-shot owner that lets go while it runs
  });
  loop.SetTimer(3, 10);
  loop.RunFor(100);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(fallback.seen.empty());
}

struct Snapshot {
  int filled = 0;
};

TEST(MessageRoutingTest, SentPayloadIsTheCallersObjectOfTheRightType) {
  VirtualTimeLoop loop;
  std::vector<std::string> texts;
  Registration status =
      loop.On<Snapshot>(WM_STATUS_QUERY, [&](const Message& m, Snapshot* s) {
        if (s) s->filled = static_cast<int>(m.wparam);
      });
  Registration command = loop.On<const std::string>(
      WM_REMOTE_COMMAND, [&](const Message& m, const std::string* text) {
        texts.push_back(std::to_string(m.wparam) + ":" +
                        (text ? *text : std::string("(none)")));
      });
  Snapshot snapshot;
  std::jthread server = loop.StartThread([&](std::stop_token) {
    loop.SendPayload(WM_STATUS_QUERY, 7, 0, snapshot);
    const std::string cw = "VVV";
    loop.SendPayload(WM_REMOTE_COMMAND, 107, 0, cw);
    int wrong_type = 1;
    loop.SendPayload(WM_REMOTE_COMMAND, 105, 0, wrong_type);
    loop.Send(WM_REMOTE_COMMAND, 100, 1);
  });
  loop.RunFor(10);
  server.join();
  EXPECT_EQ(snapshot.filled, 7);
  EXPECT_EQ(texts,
            (std::vector<std::string>{"107:VVV", "105:(none)", "100:(none)"}));
}

TEST(MessageRoutingTest, ConstPayloadNeverReachesAWritingHandler) {
  VirtualTimeLoop loop;
  bool got = true;
  Registration r = loop.On<Snapshot>(
      WM_STATUS_QUERY,
      [&](const Message&, Snapshot* s) { got = s != nullptr; });
  const Snapshot frozen;
  loop.SendPayload(WM_STATUS_QUERY, 0, 0, frozen);
  EXPECT_FALSE(got);
}

TEST(MessageRoutingTest, PostedPayloadLivesUntilHandled) {
  VirtualTimeLoop loop;
  std::string heard;
  Registration r = loop.On<std::string>(
      WM_REMOTE_COMMAND,
      [&](const Message&, std::string* text) { heard = text ? *text : "?"; });
  {
    std::string local = "CQ TEST";
    loop.PostPayload(WM_REMOTE_COMMAND, 107, 0, local);
    local.assign("gone");
  }
  loop.Settle();
  EXPECT_EQ(heard, "CQ TEST");
}

class QtMessageLoopTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // QCoreApplication keeps references to argc and argv, so they must live as long as the
    // application object, which is never deleted here.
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
    // Without the kill the 10 ms timer would keep firing through the 150 ms pump and add more
    // WM_TIMER entries.
    if (m.id == WM_TIMER) loop.KillTimer(static_cast<uint32_t>(m.wparam));
  });
  std::jthread poster([&] { loop.Post(kMsgApp + 1); });
  // Joining first guarantees that the thread's message is queued before the timer starts, which
  // fixes the expected order.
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

TEST_F(QtMessageLoopTest, PayloadSentFromAThreadIsFilledOnTheMainThread) {
  QtMessageLoop loop;
  Registration status =
      loop.On<Snapshot>(WM_STATUS_QUERY, [&](const Message&, Snapshot* s) {
        if (s != nullptr && loop.IsMainThread()) s->filled = 42;
      });
  Snapshot snapshot;
  std::atomic<bool> done{false};
  std::jthread server([&] {
    loop.SendPayload(WM_STATUS_QUERY, 0, 0, snapshot);
    done = true;
  });
  for (int i = 0; i < 500 && !done; ++i) loop.Pump(10);
  server.join();
  EXPECT_EQ(snapshot.filled, 42);
}

TEST_F(QtMessageLoopTest, WaitForReturnsFalseOnStop) {
  QtMessageLoop loop;
  std::stop_source stop;
  stop.request_stop();
  EXPECT_FALSE(loop.WaitFor(stop.get_token(), 10'000));
  // A default stop_token has no stop state, so this wait can only end by running out.
  EXPECT_TRUE(loop.WaitFor(std::stop_token(), 1));
}

}  // namespace

}  // namespace bw
