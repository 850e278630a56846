// The controller on real control-line ports: the PTT through
// ControlLinePort's keying pins, the carrier from its monitor thread, and
// a pseudo-terminal, whose missing lines must not stop the station.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "controller/testing/RepeaterFixture.h"
#include "link/ControlLinePort.h"
#include "link/testing/FakeModemLines.h"
#include "platform/serial/testing/PtyPair.h"
#include "platform/testing/SettleUntil.h"

namespace bw {
namespace {

class RepeaterControlLineTest : public RepeaterFixture {
 protected:
  // The monitor posts from a thread the virtual loop does not count: wait
  // (real time, generously) until its message has been handled.
  bool WaitForCarrier(bool on) {
    return SettleUntil(loop_, [&] { return St().carrier == on; });
  }

  FakeLineState lines_;  // outlives the ports
  ControlLinePort transmitter_{lines_.Opener()};
  ControlLinePtt ptt_line_of_port_{transmitter_};
};

TEST_F(RepeaterControlLineTest, CarrierLineKeysThePttLineAndTheTailDropsIt) {
  transmitter_.keying_pins = kPinRts;
  ASSERT_TRUE(transmitter_.Open(1));
  ASSERT_TRUE(transmitter_.StartMonitor(loop_));  // one port for both
  lines_.ClearWrites();
  ptt_line_ = &ptt_line_of_port_;
  Make([](StationSettings& s) {
    s.RXControl = 1;
    s.RXControlPin = 1;  // CTS
    s.TailTimer = 1;
  });
  lines_.SetStatus(0x10);
  ASSERT_TRUE(WaitForCarrier(true));
  EXPECT_TRUE(transmitter_.IsKeyed());
  EXPECT_EQ(lines_.Writes(),
            (std::vector<LineWrite>{{OutputLine::kRts, true}}));
  lines_.SetStatus(0);
  ASSERT_TRUE(WaitForCarrier(false));
  loop_.RunFor(1200);
  EXPECT_FALSE(transmitter_.IsKeyed());
  EXPECT_EQ(lines_.Writes(),
            (std::vector<LineWrite>{{OutputLine::kRts, true},
                                    {OutputLine::kRts, false}}));
  ctl_.reset();
  transmitter_.Close();  // the monitor ends before the loop goes
}

TEST_F(RepeaterControlLineTest, PortWithoutLinesStillLetsTheStationRun) {
  PtyPair pty;
  ASSERT_TRUE(pty.IsOpen());
  ControlLinePort port;
  port.port_paths = PortPathsWith({{4, pty.SlavePath()}});
  ASSERT_TRUE(port.Open(4));
  ControlLinePtt ptt(port);
  ptt_line_ = &ptt;
  Make([](StationSettings& s) { s.TailTimer = 0; });
  ctl_->SendCW("E");  // the key-up's line write fails quietly
  EXPECT_TRUE(St().keyed);
  loop_.RunFor(3000);
  EXPECT_FALSE(St().keyed);  // and the output's hang still ends it
  ctl_.reset();
}

}  // namespace
}  // namespace bw
