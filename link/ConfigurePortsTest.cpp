#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/ConfigurePorts.h"
#include "link/testing/FakeModemLines.h"
#include "link/testing/PostedMessages.h"
#include "platform/MessageIds.h"
#include "platform/serial/ConsolePorts.h"
#include "platform/testing/LogRecorder.h"
#include "platform/testing/TempFolder.h"
#include "resources/MessageTable.h"

namespace bw {

namespace {

class RecordingMessages final : public PortMessageSink {
 public:
  // Keeps the finished text, so one comparison covers the message key, the inserted port name and
  // the wording.
  void ShowMessage(const Status& message) override {
    shown.push_back(
        FormatMessage(message.Key(), message.Insert(1), message.Insert(2)));
  }
  std::vector<std::string> shown;
};

const char kTxBox[] =
    "Cannot open COM2.  This port is needed to control the "
    "transmitter.\n\nPlease exit "
    "another application which is using COM2, or choose Tools/General Setup to "
    "change your "
    "configuration.";
const char kRxBox[] =
    "Cannot open COM3.  This port is needed to communicate with the "
    "receiver.\n\nPlease "
    "exit another application which is using COM3, or choose Tools/General "
    "Setup to change "
    "your configuration.";

class ConfigurePortsTest : public ::testing::Test {
 protected:
  void Configure() {
    ConfigurePorts(settings_, tx_, rx_, posted_.Loop(), activity_, messages_);
  }

  PostedMessages posted_;  // outlives the ports' monitors
  ActivityLog activity_{posted_.Loop()};
  LogRecorder log_{activity_};
  FakeLineState tx_lines_, rx_lines_;
  ControlLinePort tx_{tx_lines_.Opener()};
  ControlLinePort rx_{rx_lines_.Opener()};
  RecordingMessages messages_;
  LinkSettings settings_;
};

TEST_F(ConfigurePortsTest, SeparatePortsKeyOnOneAndHearOnTheOther) {
  settings_.TXControl = 2;
  settings_.TXControlPin = 1;
  settings_.TXHeartbeatPin = 2;
  settings_.RXControl = 3;
  // Only port 2 is remapped. Port 3 keeps its default device, /dev/ttyS2, whose number is one
  // lower than the port's.
  settings_.port_paths = PortPathsWith({{2, "/dev/ttyUSB0"}});
  Configure();
  EXPECT_EQ(std::vector<std::string>{"/dev/ttyUSB0"}, tx_lines_.Opened());
  EXPECT_EQ(std::vector<std::string>{"/dev/ttyS2"}, rx_lines_.Opened());
  EXPECT_EQ(1, tx_.keying_pins);
  EXPECT_EQ(2, tx_.heartbeat_pins);
  EXPECT_FALSE(tx_.MonitorRunning());
  EXPECT_TRUE(rx_.MonitorRunning());
  EXPECT_EQ((std::vector<std::string>{"I: Transmitter control configured",
                                      "I: Receiver control started"}),
            log_.Lines());
  EXPECT_TRUE(messages_.shown.empty());
  // Changes a line on the receiver's fake only. The message must then carry 3, the number its
  // monitor was opened with.
  rx_lines_.SetStatus(0x80);
  ASSERT_TRUE(posted_.WaitFor(WM_PORT_STATUS, 1));
  EXPECT_EQ(3u, posted_.Seen(WM_PORT_STATUS)[0].wparam);
}

TEST_F(ConfigurePortsTest, OnePortCarriesKeyingAndCarrierUnderItsOwnNumber) {
  settings_.TXControl = 2;
  settings_.RXControl = 2;
  Configure();
  // The receiver object stays closed when the numbers match, so the carrier change below has to be
  // made on the transmitter's lines.
  EXPECT_TRUE(rx_lines_.Opened().empty());
  EXPECT_TRUE(tx_.MonitorRunning());
  EXPECT_EQ((std::vector<std::string>{"I: Transmitter control configured",
                                      "I: Receiver control started"}),
            log_.Lines());
  tx_lines_.SetStatus(0x10);
  ASSERT_TRUE(posted_.WaitFor(WM_PORT_STATUS, 1));
  EXPECT_EQ(2u, posted_.Seen(WM_PORT_STATUS)[0].wparam);
  EXPECT_EQ(0x10, posted_.Seen(WM_PORT_STATUS)[0].lparam);
}

TEST_F(ConfigurePortsTest,
       ATransmitterPortInUseIsShownAndTheReceiverStillStarts) {
  settings_.TXControl = 2;
  settings_.RXControl = 3;
  // The default device of port 2, so the transmitter's Open is refused while port 3 is unaffected.
  tx_lines_.MarkInUse("/dev/ttyS1");
  Configure();
  EXPECT_EQ(std::vector<std::string>{kTxBox}, messages_.shown);
  EXPECT_FALSE(tx_.IsOpen());
  EXPECT_TRUE(rx_.MonitorRunning());
  // The transmitter's log line is written only after a successful Open, which leaves just the
  // receiver's line.
  EXPECT_EQ(std::vector<std::string>{"I: Receiver control started"},
            log_.Lines());
}

TEST_F(ConfigurePortsTest, AReceiverPortInUseIsShown) {
  settings_.TXControl = 0;
  settings_.RXControl = 3;
  rx_lines_.MarkInUse("/dev/ttyS2");
  Configure();
  EXPECT_EQ(std::vector<std::string>{kRxBox}, messages_.shown);
  // The receiver's failure returns before its log line, and TXControl 0 skips the transmitter
  // branch altogether.
  EXPECT_TRUE(log_.Lines().empty());
  EXPECT_FALSE(rx_.IsOpen());
}

TEST_F(ConfigurePortsTest, VoxAndNoTransmitterPortOpenNothing) {
  settings_.TXControl = 0;
  settings_.RXControl = 0;
  Configure();
  EXPECT_TRUE(tx_lines_.Opened().empty());
  EXPECT_TRUE(rx_lines_.Opened().empty());
  EXPECT_TRUE(log_.Lines().empty());
  EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(ConfigurePortsTest, ReconfiguringUnkeysAndClosesBothBeforeReopening) {
  settings_.TXControl = 2;
  settings_.RXControl = 3;
  Configure();
  // Keying first gives the second Configure something to undo, since closing an unkeyed port
  // writes no lines.
  ASSERT_TRUE(tx_.SetKeyed(true));
  tx_lines_.ClearWrites();
  settings_.TXControl = 0;
  settings_.RXControl = 0;
  Configure();
  // RTS before DTR is the order of SetKeyed(false) inside Close. Open would lower DTR first, but
  // with both numbers 0 no Open follows.
  EXPECT_EQ((std::vector<LineWrite>{{OutputLine::kRts, false},
                                    {OutputLine::kDtr, false}}),
            tx_lines_.Writes());
  EXPECT_FALSE(tx_lines_.IsOpen());
  EXPECT_FALSE(rx_lines_.IsOpen());
  EXPECT_FALSE(rx_.MonitorRunning());
}

// The default transmitter port COM1 is /dev/ttyS0, on many machines the
// system console: it is never opened, and the log names port and device.
TEST(ConfigurePortsConsoleTest, TheConsoleIsNeverAControlLine) {
  TempFolder dir("console");
  TempFolder::Write(dir.File("active"), "tty0 ttyS0\n");
  PostedMessages posted;
  ActivityLog activity(posted.Loop());
  LogRecorder log(activity);
  FakeLineState tx_lines, rx_lines;
  ControlLinePort tx(RefuseConsoles(tx_lines.Opener(), dir.File("active")));
  ControlLinePort rx(RefuseConsoles(rx_lines.Opener(), dir.File("active")));
  RecordingMessages messages;

  struct Case {
    const char* what;
    int tx_control, rx_control;
    std::vector<std::string> tx_opened, rx_opened;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"the default transmitter port",
       1,
       0,
       {},
       {},
       {"E: COM1 is the system console (/dev/ttyS0); it is not used as a "
        "control line. Choose another port, or map COM1 to another device "
        "in the Ports settings"}},
      {"a receiver on the console, the transmitter elsewhere",
       2,
       1,
       {"/dev/ttyS1"},
       {},
       {"I: Transmitter control configured",
        "E: COM1 is the system console (/dev/ttyS0); it is not used as a "
        "control line. Choose another port, or map COM1 to another device "
        "in the Ports settings"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LinkSettings settings;
    settings.TXControl = c.tx_control;
    settings.RXControl = c.rx_control;
    log.Clear();
    ConfigurePorts(settings, tx, rx, posted.Loop(), activity, messages);
    EXPECT_EQ(c.tx_opened, tx_lines.Opened());
    EXPECT_EQ(c.rx_opened, rx_lines.Opened());
    EXPECT_EQ(c.lines, log.Lines());
    EXPECT_TRUE(messages.shown.empty());
    tx.Close();
    rx.Close();
  }
  EXPECT_EQ("kPortIsConsole", rx.OpenError().Key());
}

}  // namespace

}  // namespace bw
