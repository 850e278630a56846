#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <future>
#include <thread>

#include "platform/serial/InterruptibleCall.h"

namespace bw {

namespace {

// A pipe whose read end blocks until the write end gets a byte.
struct Pipe {
  Pipe() { EXPECT_EQ(0, ::pipe(fds)); }
  ~Pipe() {
    ::close(fds[0]);
    ::close(fds[1]);
  }
  void Release() const { (void)!::write(fds[1], "x", 1); }
  int fds[2] = {-1, -1};
};

TEST(InterruptibleCallTest, StopEndsACallBlockedInTheKernel) {
  ASSERT_TRUE(InterruptibleCall::Available());
  // The stop comes before, while or after the thread enters read(); many
  // rounds give each of those orders a chance.
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    Pipe pipe;
    std::promise<std::pair<int, int>> outcome;
    std::future<std::pair<int, int>> done = outcome.get_future();
    std::jthread blocked([&](std::stop_token stop) {
      char byte;
      const int r = InterruptibleCall::Run(stop, [&] {
        return static_cast<int>(::read(pipe.fds[0], &byte, 1));
      });
      outcome.set_value({r, errno});
    });
    if (round % 2) std::this_thread::yield();
    blocked.request_stop();
    const bool ended =
        done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!ended) pipe.Release();  // let the thread go, so the test can end
    ASSERT_TRUE(ended) << "the blocked read was not interrupted";
    EXPECT_EQ(std::make_pair(-1, EINTR), done.get());
  }
}

std::atomic<int> foreign_calls{0};
void ForeignHandler(int) { ++foreign_calls; }

// A library that takes the signal over after us: its handler must never
// be run by our stop requests, and a call already blocked is left alone.
TEST(InterruptibleCallTest, ASignalTakenOverIsNeverSentAgain) {
  ASSERT_TRUE(InterruptibleCall::Available());
  Pipe pipe;
  std::promise<void> entered;
  std::promise<std::pair<int, int>> outcome;
  std::future<std::pair<int, int>> done = outcome.get_future();
  std::jthread blocked([&](std::stop_token stop) {
    char byte;
    const int r = InterruptibleCall::Run(stop, [&] {
      entered.set_value();
      return static_cast<int>(::read(pipe.fds[0], &byte, 1));
    });
    outcome.set_value({r, errno});
  });
  entered.get_future().wait();

  struct sigaction foreign {
  }, ours{};
  foreign.sa_handler = ForeignHandler;
  sigemptyset(&foreign.sa_mask);
  ASSERT_EQ(0, ::sigaction(SIGRTMIN + 7, &foreign, &ours));
  EXPECT_FALSE(InterruptibleCall::Available());
  blocked.request_stop();  // returns: nothing is sent
  EXPECT_EQ(0, foreign_calls);
  pipe.Release();  // the read ends by itself
  EXPECT_EQ(std::make_pair(1, 0), done.get());
  blocked.join();
  EXPECT_EQ(0, foreign_calls);

  ::sigaction(SIGRTMIN + 7, &ours, nullptr);
  EXPECT_TRUE(InterruptibleCall::Available()) << "ours again";
}

TEST(InterruptibleCallTest, ACallIsSkippedWhenTheStopCameFirst) {
  std::stop_source source;
  source.request_stop();
  bool called = false;
  EXPECT_EQ(-1, InterruptibleCall::Run(source.get_token(), [&] {
    called = true;
    return 0;
  }));
  EXPECT_EQ(EINTR, errno);
  EXPECT_FALSE(called);
}

TEST(InterruptibleCallTest, ResultAndErrnoOfTheCallComeBack) {
  std::stop_source source;
  EXPECT_EQ(7, InterruptibleCall::Run(source.get_token(), [] { return 7; }));
  EXPECT_EQ(-1, InterruptibleCall::Run(source.get_token(), [] {
    errno = ENOTTY;
    return -1;
  }));
  EXPECT_EQ(ENOTTY, errno);
}

}  // namespace

}  // namespace bw
