#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "link/ControlLink.h"
#include "link/testing/HttpExchange.h"
#include "link/testing/ScriptedModem.h"
#include "platform/MessageIds.h"
#include "platform/VirtualTimeLoop.h"
#include "platform/serial/testing/PtyPair.h"
#include "platform/testing/LogRecorder.h"
#include "platform/testing/SettleUntil.h"

namespace bw {
namespace {

using namespace std::chrono_literals;

class FakeTransmitter final : public TransmitterSwitch {
 public:
  bool TransmitterEnabled() const override { return enabled; }
  void SetTransmitterEnabled(bool on) override {
    enabled = on;
    changes.push_back(on);
  }
  bool enabled = true;
  std::vector<bool> changes;
};

class ControlLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty_.IsOpen());
    settings_.modem.port_paths = PortPathsWith({{3, pty_.SlavePath()}});
  }
  void Attach(ModemScript script) {
    peer_ = std::make_unique<ScriptedModem>(pty_.Master(), std::move(script));
  }
  // Handles what the port's reader posts until `done` (real time, while
  // virtual time stands still).
  template <typename F>
  bool Until(F done) {
    return SettleUntil(loop_, done);
  }
  void Ring() {
    const int before = link_.RingsHeard();
    peer_->Send("\r\nRING\r\n");
    ASSERT_TRUE(Until([&] { return link_.RingsHeard() == before + 1; }));
  }
  std::vector<std::string> Lines() const { return log_.Lines(); }

  VirtualTimeLoop loop_;
  PtyPair pty_;
  std::unique_ptr<ScriptedModem> peer_;
  ActivityLog activity_{loop_};
  LogRecorder log_{activity_};
  FakeTransmitter transmitter_;
  ControlLinkSettings settings_;
  ControlLink link_{loop_, activity_, transmitter_};
};

TEST_F(ControlLinkTest, CountedRingBurstsSwitchTheTransmitterOffThenOn) {
  Attach(ModemScript::Hayes());
  settings_.modem.ModemPort = 3;
  settings_.modem.ModemRings = 3;
  link_.Configure(settings_);
  ASSERT_TRUE(Until([&] { return link_.ModemListening(); }));
  for (int i = 0; i < 3; ++i) {
    Ring();
    loop_.RunFor(4000);
  }
  EXPECT_EQ(std::vector<bool>{false}, transmitter_.changes);
  Ring();  // a fourth ring of the same burst does nothing
  EXPECT_EQ(std::vector<bool>{false}, transmitter_.changes);
  loop_.RunFor(11'000);  // a new burst
  for (int i = 0; i < 3; ++i) {
    Ring();
    loop_.RunFor(4000);
  }
  EXPECT_EQ((std::vector<bool>{false, true}), transmitter_.changes);
  EXPECT_EQ((std::vector<std::string>{
                "I: Control-link modem initialized on port COM3",
                "W: Ring signals detected on control link; toggling "
                "transmitter state",
                "W: Ring signals detected on control link; toggling "
                "transmitter state"}),
            Lines());
}

TEST_F(ControlLinkTest, TheLoopRunsOnWhileASilentModemIsSetUp) {
  ModemScript silent;
  silent.silent = true;
  Attach(silent);
  settings_.modem.ModemPort = 3;
  // A 100 ms timer stands for the sound card's buffers coming back.
  int buffers = 0;
  Registration audio = loop_.OnTimer(77, [&] { ++buffers; });
  loop_.SetTimer(77, 100);
  link_.Configure(settings_);
  EXPECT_EQ(0u, loop_.Elapsed()) << "Configure returned at once";
  loop_.RunFor(5000);  // the reset's 2 s and echo-off's 3 s pass
  EXPECT_EQ(50, buffers);
  EXPECT_FALSE(link_.ModemListening());
  EXPECT_EQ((std::vector<std::string>{"E: No response from control-link "
                                      "modem on COM3 - check configuration."}),
            Lines());
}

TEST_F(ControlLinkTest, ModemThatGoesAwayIsReported) {
  Attach(ModemScript::Hayes());
  settings_.modem.ModemPort = 3;
  link_.Configure(settings_);
  ASSERT_TRUE(Until([&] { return link_.ModemListening(); }));
  peer_.reset();
  pty_.HangUp();
  ASSERT_TRUE(Until([&] { return !link_.ModemListening(); }));
  EXPECT_EQ(
      "E: The control-link modem on COM3 has gone away; rings are no "
      "longer heard",
      Lines().back());
}

TEST_F(ControlLinkTest, WebServerStartsStopsAndNamesABusyPort) {
  const int other = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  ASSERT_EQ(0, ::bind(other, reinterpret_cast<sockaddr*>(&a), sizeof a));
  ASSERT_EQ(0, ::listen(other, 1));
  socklen_t size = sizeof a;
  ::getsockname(other, reinterpret_cast<sockaddr*>(&a), &size);
  const int busy = ntohs(a.sin_port);

  settings_.WebServerPort = busy;
  link_.Configure(settings_);
  EXPECT_FALSE(link_.WebServerRunning());
  ::close(other);  // now it is free
  link_.Configure(settings_);
  EXPECT_TRUE(link_.WebServerRunning());
  EXPECT_EQ(busy, link_.WebServerPort());
  settings_.WebServerPort = 0;
  link_.Configure(settings_);
  EXPECT_FALSE(link_.WebServerRunning());
  const std::string port = std::to_string(busy);
  EXPECT_EQ((std::vector<std::string>{
                "E: Cannot open TCP port " + port +
                    " for control link - is port already in use?",
                "I: Control-link Web server started on port " + port}),
            Lines());
}

TEST_F(ControlLinkTest, GuessedPasswordsAreLoggedOnceAndThePasswordNever) {
  settings_.WebServerPort = 0;
  settings_.WebUsername = "owner";
  settings_.WebPassword = "hunter2";
  // A free port: bind 0, then hand it to the link.
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  ASSERT_EQ(0, ::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a));
  socklen_t size = sizeof a;
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&a), &size);
  ::close(probe);
  settings_.WebServerPort = ntohs(a.sin_port);
  link_.Configure(settings_);
  ASSERT_TRUE(link_.WebServerRunning());
  const uint16_t port = link_.WebServerPort();
  // "owner:hunter3", six times.
  auto client = std::async(std::launch::async, [port] {
    int refused = 0;
    for (int i = 0; i < 6; ++i) {
      refused += Exchange(port,
                          "GET / HTTP/1.0\r\nAuthorization: Basic "
                          "b3duZXI6aHVudGVyMw==\r\n\r\n")
                     .status == 429;
    }
    return refused;
  });
  while (client.wait_for(1ms) != std::future_status::ready) loop_.Settle();
  EXPECT_EQ(1, client.get());
  loop_.Settle();
  int blocked = 0;
  for (const std::string& line : Lines()) {
    EXPECT_EQ(std::string::npos, line.find("hunter")) << line;
    blocked +=
        line.find("too many failed logins from 127.0.0.1") != std::string::npos;
  }
  EXPECT_EQ(1, blocked);
}

TEST_F(ControlLinkTest, ModemPortZeroClosesTheModem) {
  Attach(ModemScript::Hayes());
  settings_.modem.ModemPort = 3;
  link_.Configure(settings_);
  ASSERT_TRUE(Until([&] { return link_.ModemListening(); }));
  settings_.modem.ModemPort = 0;
  link_.Configure(settings_);
  EXPECT_FALSE(link_.ModemListening());
  peer_->Send("\r\nRING\r\n");
  loop_.RunFor(100);
  loop_.Settle();
  EXPECT_EQ(0, link_.RingsHeard());
  EXPECT_TRUE(transmitter_.changes.empty());
}

}  // namespace
}  // namespace bw
