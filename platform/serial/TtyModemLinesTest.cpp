#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "platform/serial/TtyModemLines.h"
#include "platform/serial/testing/PtyPair.h"

namespace bw {

namespace {

TEST(TtyModemLinesTest, OpenFailureNamesTheDeviceAndTheReason) {
  auto lines = OpenTtyModemLines("/dev/bellwarden-no-such-port");
  ASSERT_FALSE(lines.IsOk());
  EXPECT_EQ("kCannotOpenPort", lines.Error().Key());
  EXPECT_EQ("/dev/bellwarden-no-such-port", lines.Error().Insert(1));
  // Only the presence of the system's text is checked, since its wording belongs to the system.
  EXPECT_FALSE(lines.Error().Insert(2).empty());
}

TEST(TtyModemLinesTest, TheLinesAreTakenExclusively) {
  PtyPair pty;
  ASSERT_TRUE(pty.IsOpen());
  auto first = OpenTtyModemLines(pty.SlavePath());
  ASSERT_TRUE(first.IsOk());
  EXPECT_FALSE(OpenTtyModemLines(pty.SlavePath()).IsOk());
  // Destroying the first line set closes its descriptor and gives up the lock, so the next open
  // succeeds.
  first->reset();
  EXPECT_TRUE(OpenTtyModemLines(pty.SlavePath()).IsOk());
}

// A pseudo-terminal has no lines: nothing to read, nothing to write, and a
// wait that only a stop can end, and promptly.
TEST(TtyModemLinesTest, WithoutLinesTheWaitEndsOnlyAndPromptlyOnStop) {
  PtyPair pty;
  ASSERT_TRUE(pty.IsOpen());
  auto lines = OpenTtyModemLines(pty.SlavePath());
  ASSERT_TRUE(lines.IsOk());
  ModemLines& l = **lines;
  EXPECT_FALSE(l.SetLine(OutputLine::kRts, true));
  EXPECT_FALSE(l.ReadStatus().has_value());
  std::promise<bool> result;
  std::future<bool> waited = result.get_future();
  // Declared after the promise and the lines, so the thread is joined before either is destroyed.
  std::jthread monitor(
      [&](std::stop_token stop) { result.set_value(l.WaitForChange(stop)); });
  // Still waiting after 20 ms shows that missing lines do not make the call return at once; the
  // later limit of 5 s bounds the stop.
  EXPECT_EQ(std::future_status::timeout,
            waited.wait_for(std::chrono::milliseconds(20)));
  monitor.request_stop();
  ASSERT_EQ(std::future_status::ready,
            waited.wait_for(std::chrono::seconds(5)));
  EXPECT_FALSE(waited.get());
}

}  // namespace

}  // namespace bw
