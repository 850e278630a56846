#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "link/SerialPort.h"
#include "platform/serial/testing/PtyPair.h"

namespace bw {

namespace {

// The data callback's view: every block, and a wait for a byte count.
class Received {
 public:
  // The callback holds a plain pointer to this object, so no block may be delivered after the
  // object is gone.
  SerialPort::DataCallback Callback() {
    return [this](std::span<const uint8_t> block) {
      // Notified under the lock: a waiter that returns and destroys this
      // object cannot meet a notify still in progress.
      std::lock_guard lock(mutex_);
      blocks_.emplace_back(block.begin(), block.end());
      bytes_ += block.size();
      arrived_.notify_all();
    };
  }
  // Counts bytes over all blocks, so it does not matter how the stream was split, and it returns
  // at once if enough have already come. False means that 5 s went by.
  bool WaitForBytes(size_t count) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::seconds(5),
                             [&] { return bytes_ >= count; });
  }
  // Waits until what arrived so far ends with `text`.
  bool WaitForEnding(const std::string& text) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::seconds(5), [&] {
      // Blocks are joined before the comparison, since "two" may arrive as "t" and "wo", or glued
      // to earlier text as "losttwo".
      std::string all;
      for (const std::string& b : blocks_) all += b;
      return all.ends_with(text);
    });
  }
  std::vector<std::string> Blocks() const {
    std::lock_guard lock(mutex_);
    return blocks_;
  }
  // Takes no lock itself: Blocks() locks and returns a copy, and locking this non-recursive mutex
  // twice would hang.
  std::string All() const {
    std::string all;
    for (const std::string& b : Blocks()) all += b;
    return all;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> blocks_;
  size_t bytes_ = 0;
};

// Reads until at least `size` bytes are there, so the result can be longer when more is waiting.
// It is shorter only if a read fails or meets the end.
std::string ReadMaster(int fd, size_t size) {
  std::string got;
  while (got.size() < size) {
    char buffer[512];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);  // the master blocks
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  return got;
}

class SerialPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty_.IsOpen());
    port_.port_paths = PortPathsWith({{4, pty_.SlavePath()}});
  }
  void SendFromPeer(const std::string& bytes) {
    // One write has to take everything; a short count fails the test. ASSERT leaves only this
    // helper, so the calling test runs on.
    ASSERT_EQ(static_cast<ssize_t>(bytes.size()),
              ::write(pty_.Master(), bytes.data(), bytes.size()));
  }

  PtyPair pty_;
  Received received_;  // before the port: its reader calls into it until closed
  SerialPort port_;
};

TEST_F(SerialPortTest, ALongBurstArrivesInOrderInBlocksOfAtMost1024) {
  ASSERT_EQ(0, port_.Open(4, 2400));
  port_.SetDataCallback(received_.Callback());
  std::string burst;
  // At 1024 bytes a block, 3000 bytes need at least three. The 26-letter cycle does not divide
  // 1024, so two full blocks in the wrong order would show.
  for (int i = 0; i < 3000; ++i) burst += static_cast<char>('A' + i % 26);
  SendFromPeer(burst);
  ASSERT_TRUE(received_.WaitForBytes(burst.size()));
  EXPECT_EQ(burst, received_.All());
  for (const std::string& block : received_.Blocks()) {
    EXPECT_LE(block.size(), SerialPort::kMaxBlock);
    EXPECT_FALSE(block.empty());
  }
}

TEST_F(SerialPortTest, WriteReachesThePeerAsIs) {
  ASSERT_EQ(0, port_.OpenByName(pty_.SlavePath(), 2400));
  EXPECT_TRUE(port_.Write("ATZ\r"));
  // The master is read only after this call returns, so Write must accept all 5000 bytes without
  // waiting for the peer. With the 4 of "ATZ\r" that makes the 5004 read below.
  EXPECT_TRUE(
      port_.Write(std::string(5000, 'x')));  // more than the pty holds at once
  EXPECT_EQ("ATZ\r" + std::string(5000, 'x'), ReadMaster(pty_.Master(), 5004));
}

TEST_F(SerialPortTest, TheSamePortCannotBeOpenedTwice) {
  ASSERT_EQ(0, port_.Open(4, 2400));
  SerialPort second;
  second.port_paths = port_.port_paths;
  EXPECT_EQ(EBUSY, second.Open(4, 2400));
  EXPECT_FALSE(second.IsOpen());
  port_.Close();
  EXPECT_EQ(0, second.Open(4, 2400));
}

TEST_F(SerialPortTest, OpenFailuresGiveTheSystemErrorAndLeaveThePortClosed) {
  EXPECT_EQ(ENOENT, port_.OpenByName("/dev/bellwarden-no-such-port", 2400));
  // A name of 300 characters is over the 255 bytes that Linux allows for one path component.
  EXPECT_EQ(ENAMETOOLONG,
            port_.OpenByName("/dev/" + std::string(300, 'x'), 2400));
  // Port 4 has a path, so here the speed is at fault; in the next call the speed is good and port
  // 0 has no path.
  EXPECT_EQ(EINVAL, port_.Open(4, 1234));
  EXPECT_EQ(EINVAL, port_.Open(0, 2400));
  EXPECT_FALSE(port_.IsOpen());
  EXPECT_FALSE(port_.Write("AT\r"));
  EXPECT_EQ(0, port_.Open(4, 2400)) << "a refused speed left nothing taken";
}

TEST_F(SerialPortTest, AnEmptyCallbackOrCloseStopsDelivery) {
  ASSERT_EQ(0, port_.Open(4, 2400));
  port_.SetDataCallback(received_.Callback());
  SendFromPeer("one");
  ASSERT_TRUE(received_.WaitForBytes(3));
  Received later;
  port_.SetDataCallback(nullptr);
  SendFromPeer("lost");
  port_.SetDataCallback(later.Callback());
  SendFromPeer("two");
  // "lost" may or may not have been read before the new callback came.
  ASSERT_TRUE(later.WaitForEnding("two"));
  EXPECT_EQ("one", received_.All());
  port_.Close();
  port_.Close();  // harmless
  ASSERT_EQ(0, port_.Open(4, 2400));
  SendFromPeer("three");  // no callback: nobody gets it
  Received last;
  // Whether the reader takes "three" before or after this call is open, so the wait below looks
  // only at the ending.
  port_.SetDataCallback(last.Callback());
  SendFromPeer("four");
  ASSERT_TRUE(last.WaitForEnding("four"));
  EXPECT_EQ("one", received_.All()) << "Close cleared the callback";
  // Had the second callback survived Close, "three" could have followed "two" here.
  EXPECT_TRUE(later.All().ends_with("two"));
}

TEST_F(SerialPortTest, ExchangeGivesBackTheCallbackItReplaced) {
  ASSERT_EQ(0, port_.Open(4, 2400));
  port_.SetDataCallback(received_.Callback());
  Received other;
  SerialPort::DataCallback previous =
      port_.ExchangeDataCallback(other.Callback());
  ASSERT_TRUE(previous);
  // Putting the returned callback back must restore delivery to the first receiver and leave the
  // other with nothing.
  port_.SetDataCallback(std::move(previous));
  SendFromPeer("back");
  ASSERT_TRUE(received_.WaitForBytes(4));
  EXPECT_EQ("back", received_.All());
  EXPECT_EQ("", other.All());
}

TEST_F(SerialPortTest, APeerThatHangsUpEndsTheReaderAndCloseStillWorks) {
  ASSERT_EQ(0, port_.Open(4, 2400));
  port_.SetDataCallback(received_.Callback());
  std::mutex mutex;
  std::condition_variable reported;
  int hang_ups = 0;
  port_.SetHangUpCallback([&] {
    std::lock_guard lock(mutex);
    ++hang_ups;
    reported.notify_all();
  });
  SendFromPeer("bye");
  ASSERT_TRUE(received_.WaitForBytes(3));
  EXPECT_FALSE(port_.HungUp());
  pty_.HangUp();
  {
    std::unique_lock lock(mutex);
    // Reported once, so the reader has stopped instead of polling a
    // descriptor that is always ready.
    EXPECT_TRUE(reported.wait_for(lock, std::chrono::seconds(5),
                                  [&] { return hang_ups > 0; }));
  }
  EXPECT_TRUE(port_.HungUp());
  EXPECT_EQ("bye", received_.All());
  port_.Close();
  EXPECT_FALSE(port_.IsOpen());
  EXPECT_FALSE(port_.HungUp());
  std::lock_guard lock(mutex);
  EXPECT_EQ(1, hang_ups);
}

TEST_F(SerialPortTest, OpeningAnOpenPortClosesItFirst) {
  ASSERT_EQ(0, port_.Open(4, 2400));
  port_.SetDataCallback(received_.Callback());
  // A port still held would give EBUSY, so success shows that the first opening was released. It
  // also drops the callback, which is why the first receiver stays empty.
  ASSERT_EQ(0, port_.Open(4, 9600));
  EXPECT_EQ("COM4", port_.Name());
  Received fresh;
  port_.SetDataCallback(fresh.Callback());
  SendFromPeer("new");
  ASSERT_TRUE(fresh.WaitForBytes(3));
  EXPECT_EQ("", received_.All());
}

}  // namespace

}  // namespace bw
