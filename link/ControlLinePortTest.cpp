#include <gtest/gtest.h>

#include "link/ControlLinePort.h"
#include "link/testing/FakeModemLines.h"
#include "link/testing/PostedMessages.h"
#include "platform/MessageIds.h"
#include "platform/serial/testing/PtyPair.h"

namespace bw {

namespace {

constexpr LineWrite kRtsOn{OutputLine::kRts, true};
constexpr LineWrite kRtsOff{OutputLine::kRts, false};
constexpr LineWrite kDtrOn{OutputLine::kDtr, true};
constexpr LineWrite kDtrOff{OutputLine::kDtr, false};

using Writes = std::vector<LineWrite>;

class ControlLinePortTest : public ::testing::Test {
 protected:
  // Opens port 3 with the given pins and forgets the writes of Open.
  void OpenPort(int keying_pins = 3, int heartbeat_pins = 0) {
    // Both pin sets are given anew on each call, so a test that opens twice does not inherit the
    // pins of its first opening.
    port_.keying_pins = keying_pins;
    port_.heartbeat_pins = heartbeat_pins;
    ASSERT_TRUE(port_.Open(3));
    lines_.ClearWrites();
  }

  PostedMessages posted_;  // outlives the port's monitor
  FakeLineState lines_;
  ControlLinePort port_{lines_.Opener()};
};

TEST_F(ControlLinePortTest, OpenTakesTheMappedDeviceAndLowersDtrThenRts) {
  port_.port_paths = PortPathsWith({{3, "/dev/ttyUSB1"}});
  ASSERT_TRUE(port_.Open(3));
  EXPECT_EQ(std::vector<std::string>{"/dev/ttyUSB1"}, lines_.Opened());
  // Open lowers DTR first, the reverse of the RTS, DTR order that keying uses.
  EXPECT_EQ((Writes{kDtrOff, kRtsOff}), lines_.Writes());
  EXPECT_EQ(3, port_.PortNumber());
  EXPECT_FALSE(port_.IsKeyed());
}

TEST_F(ControlLinePortTest, OpenFailsForAPortInUseOrNoPortAtAll) {
  // Port 2 maps to this device by default. Port 0 is refused by its number alone, before any
  // device is looked up.
  lines_.MarkInUse("/dev/ttyS1");
  EXPECT_FALSE(port_.Open(2));
  EXPECT_FALSE(port_.Open(0));
  EXPECT_FALSE(port_.IsOpen());
  EXPECT_EQ(0, port_.PortNumber());
}

TEST_F(ControlLinePortTest, OpenClosesThePortThatWasOpen) {
  OpenPort();
  ASSERT_TRUE(port_.SetKeyed(true));
  lines_.ClearWrites();
  // Both openings record into the same FakeLineState, so one list shows that port 3 is unkeyed
  // before port 4 is lowered.
  ASSERT_TRUE(port_.Open(4));
  // Unkeyed on the old port (RTS, DTR), then the new port's own lowering.
  EXPECT_EQ((Writes{kRtsOff, kDtrOff, kDtrOff, kRtsOff}), lines_.Writes());
  EXPECT_EQ(4, port_.PortNumber());
}

// One setting of keying_pins with the writes expected from keying up and from keying down. Pins 3
// is 1 | 2, RTS and DTR together. With pins 0 both lists are empty, yet SetKeyed still succeeds
// and changes the state.
struct KeyingCase {
  const char* what;
  int pins;
  Writes key_up;
  Writes key_down;
};

const KeyingCase kKeyingCases[] = {
    {"both", 3, {kRtsOn, kDtrOn}, {kRtsOff, kDtrOff}},
    {"RTS only", 1, {kRtsOn}, {kRtsOff}},
    {"DTR only", 2, {kDtrOn}, {kDtrOff}},
    {"no pins", 0, {}, {}},
};

TEST_F(ControlLinePortTest, KeyingDrivesExactlyTheKeyingPins) {
  for (const KeyingCase& c : kKeyingCases) {
    SCOPED_TRACE(c.what);
    OpenPort(c.pins);
    EXPECT_TRUE(port_.SetKeyed(true));
    EXPECT_EQ(c.key_up, lines_.Writes());
    lines_.ClearWrites();
    EXPECT_TRUE(port_.SetKeyed(false));
    EXPECT_EQ(c.key_down, lines_.Writes());
    // The port is already unkeyed here, so closing it writes nothing more.
    port_.Close();
  }
}

TEST_F(ControlLinePortTest, KeyingTwiceTouchesTheLinesOnce) {
  OpenPort();
  EXPECT_TRUE(port_.SetKeyed(true));
  // Returns at the state comparison, before any line is written.
  EXPECT_TRUE(port_.SetKeyed(true));
  EXPECT_EQ((Writes{kRtsOn, kDtrOn}), lines_.Writes());
}

TEST_F(ControlLinePortTest, AClosedPortRefusesKeyUpButAlreadyIsUnkeyed) {
  // The wanted state differs from the current one, so the closed port is noticed. The next call
  // asks for the state it already has and succeeds.
  EXPECT_FALSE(port_.SetKeyed(true));
  EXPECT_TRUE(port_.SetKeyed(false));
  EXPECT_FALSE(port_.IsKeyed());
  EXPECT_FALSE(port_.ToggleHeartbeat());
}

TEST_F(ControlLinePortTest, ARefusedWriteFailsButTheStateStillChanges) {
  OpenPort();
  lines_.RefuseWrites(true);
  // The state follows the request and not the lines, so a later Close still tries to lower the
  // pins.
  EXPECT_FALSE(port_.SetKeyed(true));
  EXPECT_TRUE(port_.IsKeyed());
  EXPECT_TRUE(port_.SetKeyed(true)) << "the state already matches";
}

TEST_F(ControlLinePortTest, CloseWhileKeyedUnkeysBeforeTheLinesGo) {
  OpenPort(1);
  ASSERT_TRUE(port_.SetKeyed(true));
  port_.Close();
  // With pins 1 only RTS is written. The second entry comes from Close, which must unkey before it
  // gives up the lines.
  EXPECT_EQ((Writes{kRtsOn, kRtsOff}), lines_.Writes());
  EXPECT_FALSE(lines_.IsOpen());
  EXPECT_FALSE(port_.IsKeyed());
  EXPECT_EQ(0, port_.PortNumber());
  port_.Close();  // harmless
}

TEST_F(ControlLinePortTest, HeartbeatAlternatesOnItsPinsKeyedOrNot) {
  OpenPort(/*keying_pins=*/1, /*heartbeat_pins=*/2);
  EXPECT_TRUE(port_.ToggleHeartbeat());
  ASSERT_TRUE(port_.SetKeyed(true));
  EXPECT_TRUE(port_.ToggleHeartbeat());
  EXPECT_TRUE(port_.ToggleHeartbeat());
  // The phase starts low, so the three toggles write DTR high, low, high. Keying falls between the
  // first two and touches only RTS, leaving the phase alone.
  EXPECT_EQ((Writes{kDtrOn, kRtsOn, kDtrOff, kDtrOn}), lines_.Writes());
}

TEST_F(ControlLinePortTest, HeartbeatOnBothPinsWritesDtrFirst) {
  OpenPort(0, 3);
  EXPECT_TRUE(port_.ToggleHeartbeat());
  // Heartbeat writes DTR before RTS, opposite to keying.
  EXPECT_EQ((Writes{kDtrOn, kRtsOn}), lines_.Writes());
}

TEST_F(ControlLinePortTest, HeartbeatPhaseCarriesOverAReopen) {
  OpenPort(1, 2);
  ASSERT_TRUE(port_.ToggleHeartbeat());  // high
  // Reopening lowers DTR on the line but leaves heartbeat_phase_ true. The next toggle therefore
  // inverts it to false and writes a low that the line already has.
  OpenPort(1, 2);
  ASSERT_TRUE(port_.ToggleHeartbeat());
  EXPECT_EQ((Writes{kDtrOff}), lines_.Writes());
}

// Adds a reader for the posted status words, which also checks that each message carries port 3,
// the number OpenPort uses.
class ControlLineMonitorTest : public ControlLinePortTest {
 protected:
  std::vector<intptr_t> StatusWords() {
    std::vector<intptr_t> words;
    for (const Message& m : posted_.Seen(WM_PORT_STATUS)) {
      EXPECT_EQ(3u, m.wparam) << "messages carry the port number";
      words.push_back(m.lparam);
    }
    return words;
  }
};

TEST_F(ControlLineMonitorTest,
       EveryLineChangePostsTheStatusWordAndTheStartPostsNothing) {
  lines_.SetStatus(0x10);  // before the monitor: not news
  OpenPort();
  ASSERT_TRUE(port_.StartMonitor(posted_.Loop()));
  EXPECT_TRUE(port_.MonitorRunning());
  lines_.SetStatus(0x90);
  // Waiting here before the next change keeps the two apart. Otherwise the monitor could read the
  // status only after both, and 0x90 would never be posted.
  ASSERT_TRUE(posted_.WaitFor(WM_PORT_STATUS, 1));
  lines_.SetStatus(0x10);
  ASSERT_TRUE(posted_.WaitFor(WM_PORT_STATUS, 2));
  lines_.Pulse();  // over before it was read: posted with the same word
  ASSERT_TRUE(posted_.WaitFor(WM_PORT_STATUS, 3));
  port_.Close();
  EXPECT_FALSE(port_.MonitorRunning());
  // Close has joined the monitor, so nothing more can be posted and the list compared below is
  // complete.
  posted_.Drain();
  EXPECT_EQ((std::vector<intptr_t>{0x90, 0x10, 0x10}), StatusWords());
}

TEST_F(ControlLineMonitorTest, AStatusThatCannotBeReadIsNotPosted) {
  OpenPort();
  ASSERT_TRUE(port_.StartMonitor(posted_.Loop()));
  lines_.RefuseStatus(true);
  lines_.SetStatus(0x80);
  // The refusal must last until the monitor has tried to read. Lifted sooner, it could let 0x80 be
  // read and posted.
  ASSERT_TRUE(lines_.WaitForStatusReads(1));
  lines_.RefuseStatus(false);
  lines_.SetStatus(0x20);
  ASSERT_TRUE(posted_.WaitFor(WM_PORT_STATUS, 1));
  port_.Close();
  posted_.Drain();
  EXPECT_EQ((std::vector<intptr_t>{0x20}), StatusWords());
}

TEST_F(ControlLineMonitorTest, StartMonitorOnlyOnceAndOnlyWhenOpen) {
  EXPECT_FALSE(port_.StartMonitor(posted_.Loop()));
  OpenPort();
  EXPECT_TRUE(port_.StartMonitor(posted_.Loop()));
  // Refused because monitor_running_ is still true. Close ends the thread, which clears the flag,
  // so the start after reopening succeeds.
  EXPECT_FALSE(port_.StartMonitor(posted_.Loop()));
  port_.Close();
  OpenPort();
  EXPECT_TRUE(port_.StartMonitor(posted_.Loop()))
      << "a reopened port is watched again";
}

// A real device: a pseudo-terminal has no lines, so keying fails, but it is
// taken exclusively and its monitor still ends at once.
class ControlLinePortOnTtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty_.IsOpen());
    paths_ = PortPathsWith({{5, pty_.SlavePath()}});
    port_.port_paths = paths_;
  }
  PostedMessages posted_;
  PtyPair pty_;
  PortPathFn paths_;
  // Default-constructed, so it uses the real lines. Being declared last, it is closed before the
  // pseudo-terminal goes.
  ControlLinePort port_;
};

TEST_F(ControlLinePortOnTtyTest, APortTheStationHoldsIsNotAvailable) {
  // The probe releases the device in its destructor, which is why the Open that follows can take
  // it.
  EXPECT_TRUE(IsPortAvailable(5, paths_));
  ASSERT_TRUE(port_.Open(5));
  EXPECT_FALSE(IsPortAvailable(5, paths_));
  ControlLinePort other;
  other.port_paths = paths_;
  // Exclusive access holds between two objects of the same process too, so the second one is
  // refused until the first closes.
  EXPECT_FALSE(other.Open(5));
  port_.Close();
  EXPECT_TRUE(IsPortAvailable(5, paths_));
  // A device that does not exist gives the same answer as one in use, since the probe reports only
  // whether Open succeeded.
  EXPECT_FALSE(
      IsPortAvailable(6, PortPathsWith({{6, "/dev/bellwarden-no-such-port"}})));
}

TEST_F(ControlLinePortOnTtyTest,
       WithoutLinesKeyingFailsAndTheMonitorStopsOnClose) {
  // Succeeds although the pseudo-terminal refuses line writes, because Open ignores their results.
  ASSERT_TRUE(port_.Open(5));
  EXPECT_FALSE(port_.SetKeyed(true));
  EXPECT_TRUE(port_.IsKeyed());
  ASSERT_TRUE(port_.StartMonitor(posted_.Loop()));
  // The unkeying write fails here as well, but Close ignores that and still joins the monitor and
  // releases the device.
  port_.Close();
  EXPECT_FALSE(port_.MonitorRunning());
  EXPECT_FALSE(port_.IsOpen());
}

}  // namespace

}  // namespace bw
