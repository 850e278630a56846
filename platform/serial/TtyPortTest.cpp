#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/serial/TtyPort.h"
#include "platform/serial/testing/PtyPair.h"

namespace bw {

namespace {

// What arrives at `fd` within a second, until `size` bytes are there.
std::string ReadFrom(int fd, size_t size) {
  // A timeout or read error ends the loop early, so missing bytes give a short string and a failed
  // comparison rather than a hang.
  std::string got;
  while (got.size() < size) {
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, 1000) <= 0) break;
    char buffer[256];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  return got;
}

class TtyPortTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pty_.IsOpen()); }
  PtyPair pty_;
};

TEST_F(TtyPortTest, ASecondOpenerInThisProcessIsRefusedUntilTheFirstCloses) {
  TtyPort first, second;
  ASSERT_EQ(0, first.Open(pty_.SlavePath()));
  EXPECT_EQ(EBUSY, second.Open(pty_.SlavePath()));
  EXPECT_FALSE(second.IsOpen());
  first.Close();
  EXPECT_EQ(0, second.Open(pty_.SlavePath()));
}

TEST_F(TtyPortTest, ASecondOpenerInAnotherProcessIsRefused) {
  TtyPort mine;
  ASSERT_EQ(0, mine.Open(pty_.SlavePath()));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child answers through its exit code, 0 for EBUSY and 1 otherwise, because a gtest failure
  // recorded there would stay in its own memory. _exit keeps it from running destructors or
  // further tests.
  if (child == 0) {
    TtyPort theirs;
    ::_exit(theirs.Open(pty_.SlavePath()) == EBUSY ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(child, ::waitpid(child, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the other process could open the port";
}

TEST_F(TtyPortTest, OpenOfAMissingDeviceGivesTheSystemError) {
  TtyPort port;
  EXPECT_EQ(ENOENT, port.Open("/dev/bellwarden-no-such-port"));
  EXPECT_FALSE(port.IsOpen());
}

TEST_F(TtyPortTest, RawBytesPassUntranslatedBothWays) {
  TtyPort port;
  ASSERT_EQ(0, port.Open(pty_.SlavePath()));
  // A cooked terminal would act on some of these bytes: 0x11 and 0x13 steer flow control, and 0x7f
  // erases.
  ASSERT_EQ(0, port.ConfigureRaw(2400));
  // Carriage returns stay, nothing is echoed, a line feed gets no CR.
  const std::string from_modem = "\r\nRING\r\n\x11\x13\x7f";
  ASSERT_EQ(static_cast<ssize_t>(from_modem.size()),
            ::write(pty_.Master(), from_modem.data(), from_modem.size()));
  // Read gives 0 when nothing waits, so poll first lets the bytes arrive.
  pollfd ready{port.Fd(), POLLIN, 0};
  ASSERT_EQ(1, ::poll(&ready, 1, 1000));
  char buffer[64];
  const ssize_t got = port.Read(buffer, sizeof buffer);
  EXPECT_EQ(
      from_modem,
      std::string(buffer, static_cast<size_t>(std::max<ssize_t>(got, 0))));
  EXPECT_EQ(0, port.Write("ATZ\r\n", 5));
  EXPECT_EQ("ATZ\r\n", ReadFrom(pty_.Master(), 5));
  EXPECT_EQ(0, port.Read(buffer, sizeof buffer)) << "no echo of our own bytes";
}

TEST_F(TtyPortTest, ASpeedWithoutAKernelSettingIsRefused) {
  TtyPort port;
  ASSERT_EQ(0, port.Open(pty_.SlavePath()));
  EXPECT_EQ(EINVAL, port.ConfigureRaw(2401));
  // A refused speed must leave the port open and configurable.
  EXPECT_EQ(0, port.ConfigureRaw(115200));
}

TEST_F(TtyPortTest, MovingHandsTheDeviceOverAndKeepsItTaken) {
  TtyPort first;
  ASSERT_EQ(0, first.Open(pty_.SlavePath()));
  TtyPort moved(std::move(first));
  EXPECT_FALSE(first.IsOpen());
  EXPECT_TRUE(moved.IsOpen());
  TtyPort other;
  // Refused although `first` is closed: the claim moved along with the descriptor.
  EXPECT_EQ(EBUSY, other.Open(pty_.SlavePath()));
}

}  // namespace

}  // namespace bw
