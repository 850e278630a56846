#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "audio/ChannelTarget.h"
#include "audio/SourceWorker.h"
#include "platform/VirtualTimeLoop.h"

namespace bw {

namespace {

// A channel that takes `room` bytes, then is full for good.
class TightChannel final : public ChannelTarget {
 public:
  explicit TightChannel(int room) : room_(room) {}
  int Write(const std::byte*, int length, bool end_of_stream,
            bool notify) override {
    end_marks += end_of_stream;
    notifies += notify;
    const int taken = std::min(room_, length);
    room_ -= taken;
    written += taken;
    return taken;
  }
  void Reset() override { ++resets; }

  std::atomic<int> written{0}, end_marks{0}, notifies{0}, resets{0};

 private:
  int room_;
};

using OnStop = SourceWorker::OnStop;

TEST(SourceWorkerTest, AStopInAFullChannelsWaitResetsAsThePolicySays) {
  const struct {
    const char* what;
    SourceWorker::Policy policy;
    int resets;
    int end_marks;
  } kCases[] = {
      {"queued source", {true, OnStop::kKeepChannel}, 0, 1},
      {"clip speaker", {false, OnStop::kResetIfCut}, 1, 0},
      {"player and speech", {true, OnStop::kReset}, 1, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    VirtualTimeLoop loop;
    TightChannel channel(100);
    SourceWorker worker(loop, c.policy);
    const std::vector<std::byte> block(400);
    std::atomic<bool> finished{false};
    worker.Start(&channel, [&] {
      finished = worker.Write(std::span<const std::byte>(block), true);
    });
    loop.RunFor(1000);  // twenty retries, each 50 ms
    EXPECT_TRUE(worker.IsRunning());
    EXPECT_EQ(100, channel.written);
    EXPECT_EQ(1, channel.notifies) << "the pause travels with one write";
    worker.Stop();
    EXPECT_FALSE(finished);
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(c.resets, channel.resets);
    EXPECT_EQ(c.end_marks, channel.end_marks);
  }
}

TEST(SourceWorkerTest, AStopBetweenBlocksResetsOnlyWhenEveryStopDoes) {
  const struct {
    const char* what;
    OnStop on_stop;
    int resets;
  } kCases[] = {
      {"keep", OnStop::kKeepChannel, 0},
      {"reset if cut", OnStop::kResetIfCut, 0},
      {"reset", OnStop::kReset, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    VirtualTimeLoop loop;
    TightChannel channel(1 << 20);
    SourceWorker worker(loop, {true, c.on_stop});
    worker.Start(&channel, [&] {
      worker.Pause();
      while (worker.Hold()) {
      }
    });
    loop.RunFor(500);
    EXPECT_TRUE(worker.IsRunning());
    worker.Stop();
    EXPECT_EQ(c.resets, channel.resets);
    EXPECT_EQ(1, channel.end_marks);
  }
}

TEST(SourceWorkerTest, APausedWorkerGoesOnAtTheNextFiftyMilliseconds) {
  VirtualTimeLoop loop;
  TightChannel channel(1 << 20);
  SourceWorker worker(loop, {});
  std::atomic<uint64_t> resumed_at{0};
  worker.Start(&channel, [&] {
    worker.Pause();
    if (worker.Hold()) resumed_at = loop.Elapsed();
  });
  loop.RunFor(120);
  worker.Resume();
  loop.RunFor(200);
  EXPECT_EQ(150u, resumed_at);
  EXPECT_FALSE(worker.IsRunning());
  EXPECT_EQ(1, channel.end_marks);
  EXPECT_EQ(0, channel.resets) << "a run that ends by itself resets nothing";
}

TEST(SourceWorkerTest, ANewStartStopsTheRunningOneFirst) {
  VirtualTimeLoop loop;
  TightChannel first(0), second(1 << 20);
  SourceWorker worker(loop, {});
  const std::vector<int16_t> samples(10);
  worker.Start(&first, [&] { worker.Write(std::span(samples), false); });
  loop.RunFor(100);
  worker.Pause();
  worker.Start(&second, [&] {  // resumed: the gate lets it through
    if (worker.Hold()) worker.Write(std::span(samples), false);
  });
  loop.Settle();
  EXPECT_EQ(1, first.resets);
  EXPECT_EQ(1, first.end_marks);
  EXPECT_EQ(20, second.written);
  EXPECT_EQ(1, second.end_marks);
}

}  // namespace

}  // namespace bw
