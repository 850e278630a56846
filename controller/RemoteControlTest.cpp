// The station's remote control end to end: the real repeater controller
// behind the web control server (real sockets) and the control-link modem
// (a scripted modem on a pseudo-terminal), in virtual time.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "controller/testing/RepeaterFixture.h"
#include "link/ControlLink.h"
#include "link/testing/HttpExchange.h"
#include "link/testing/ScriptedModem.h"
#include "platform/serial/testing/PtyPair.h"
#include "platform/testing/SettleUntil.h"

namespace bw {
namespace {

using namespace std::chrono_literals;

// The controller as the control link sees it.
class ControllerSwitch final : public TransmitterSwitch {
 public:
  explicit ControllerSwitch(RepeaterController& c) : c_(c) {}
  bool TransmitterEnabled() const override {
    return c_.State().transmitter_enabled;
  }
  void SetTransmitterEnabled(bool on) override { c_.SetTransmitterEnabled(on); }

 private:
  RepeaterController& c_;
};

class RemoteControlTest : public RepeaterFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty_.IsOpen());
    Make([](StationSettings& s) { s.TailTimer = 1; });
    switch_ = std::make_unique<ControllerSwitch>(*ctl_);
    link_ = std::make_unique<ControlLink>(loop_, log_, *switch_);
    settings_.modem.port_paths = PortPathsWith({{5, pty_.SlavePath()}});
  }
  void TearDown() override { link_.reset(); }

  // Starts the web server on a port that was free a moment ago.
  void StartWebServer() {
    for (int attempt = 0; attempt < 5 && !link_->WebServerRunning();
         ++attempt) {
      const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_ANY);
      ::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a);
      socklen_t size = sizeof a;
      ::getsockname(probe, reinterpret_cast<sockaddr*>(&a), &size);
      ::close(probe);
      settings_.WebServerPort = ntohs(a.sin_port);
      link_->Configure(settings_);
    }
    ASSERT_TRUE(link_->WebServerRunning());
  }
  HttpReply Fetch(const std::string& request) {
    const uint16_t port = link_->WebServerPort();
    auto reply =
        std::async(std::launch::async, [&] { return Exchange(port, request); });
    while (reply.wait_for(1ms) != std::future_status::ready) loop_.Settle();
    return reply.get();
  }
  // Handles what the modem's reader posts until `done` (real time, while
  // virtual time stands still).
  template <typename F>
  bool Until(F done) {
    return SettleUntil(loop_, done);
  }
  void Ring() {
    const int before = link_->RingsHeard();
    peer_->Send("\r\nRING\r\n");
    ASSERT_TRUE(Until([&] { return link_->RingsHeard() == before + 1; }));
  }
  int LogCount(const std::string& line) const {
    int n = 0;
    for (const std::string& l : kept_log_.Lines()) n += l == line;
    return n;
  }

  PtyPair pty_;
  std::unique_ptr<ScriptedModem> peer_;
  ControlLinkSettings settings_;
  std::unique_ptr<ControllerSwitch> switch_;
  std::unique_ptr<ControlLink> link_;
};

TEST_F(RemoteControlTest, OwnerSwitchesTheTransmitterFromTheWebPage) {
  settings_.WebUsername = "owner";
  settings_.WebPassword = "secret";
  StartWebServer();
  const std::string login = "Authorization: Basic b3duZXI6c2VjcmV0\r\n";
  const HttpReply page = Fetch("GET / HTTP/1.0\r\n" + login + "\r\n");
  ASSERT_EQ(200, page.status);
  EXPECT_NE(std::string::npos, page.body.find("Bellwarden - N0CALL"));
  EXPECT_NE(std::string::npos, page.body.find("name=\"TX\" checked"));
  // The form with "Transmitter Enabled" unticked.
  const HttpReply off = Fetch("POST / HTTP/1.0\r\nHost: station\r\n" + login +
                              "Content-Length: 7\r\n\r\nAnnc=on");
  ASSERT_EQ(200, off.status);
  EXPECT_NE(std::string::npos,
            off.body.find("<b>Transmitter disabled.</b><br>"));
  EXPECT_NE(std::string::npos, off.body.find("name=\"TX\" >"));
  EXPECT_FALSE(St().transmitter_enabled);
  EXPECT_EQ(1, LogCount("W: Transmitter disabled"));
  // A keyed-up user is no longer repeated.
  Hear(5000, 1000);
  EXPECT_FALSE(ptt_.keyed);
}

TEST_F(RemoteControlTest, RingBurstsSwitchTheTransmitterOffThenOn) {
  peer_ = std::make_unique<ScriptedModem>(pty_.Master(), ModemScript::Hayes());
  settings_.modem.ModemPort = 5;
  settings_.modem.ModemRings = 2;
  link_->Configure(settings_);
  ASSERT_TRUE(Until([&] { return link_->ModemListening(); }));
  Ring();
  loop_.RunFor(3000);
  Ring();
  EXPECT_FALSE(St().transmitter_enabled);
  loop_.RunFor(11'000);  // the next call
  Ring();
  loop_.RunFor(3000);
  Ring();
  EXPECT_TRUE(St().transmitter_enabled);
  EXPECT_EQ(2, LogCount("W: Ring signals detected on control link; toggling "
                        "transmitter state"));
  EXPECT_EQ(1, LogCount("W: Transmitter disabled"));
  EXPECT_EQ(1, LogCount("I: Transmitter enabled"));
}

TEST_F(RemoteControlTest, StationRepeatsWhileASilentModemIsSetUp) {
  ModemScript silent;
  silent.silent = true;
  peer_ = std::make_unique<ScriptedModem>(pty_.Master(), silent);
  settings_.modem.ModemPort = 5;
  const uint64_t start = Now();
  link_->Configure(settings_);
  EXPECT_EQ(start, Now()) << "the set-up waits for nothing";
  // A user keys up at once; the modem takes 5 s to be found silent.
  Hear(5000, 3000);
  ASSERT_FALSE(ptt_.changes.empty());
  EXPECT_TRUE(ptt_.changes.front().on);
  EXPECT_LT(ptt_.changes.front().at_ms - start, 1000u);
  EXPECT_GT(CountNonZero(PlayedBetween(start + 1000, start + 3000)), 0)
      << "the receiver was repeated meanwhile";
  Quiet(3000);
  EXPECT_FALSE(link_->ModemListening());
  EXPECT_EQ(1, LogCount("E: No response from control-link modem on COM5 - "
                        "check configuration."));
}

}  // namespace
}  // namespace bw
