#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "link/ConfigureControlLinkModem.h"
#include "link/testing/ScriptedModem.h"
#include "platform/MessageIds.h"
#include "platform/VirtualTimeLoop.h"
#include "platform/serial/TtyPort.h"
#include "platform/serial/testing/PtyPair.h"
#include "platform/testing/LogRecorder.h"
#include "platform/testing/SettleUntil.h"

namespace bw {

namespace {

using namespace std::chrono_literals;

class ConfigureControlLinkModemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty_.IsOpen());
    settings_.ModemPort = 6;
    settings_.port_paths = PortPathsWith({{6, pty_.SlavePath()}});
    rings_ = loop_.On(WM_LINK_RING, [this](const Message&) { ++ring_count_; });
  }
  void Attach(ModemScript script) {
    peer_ = std::make_unique<ScriptedModem>(pty_.Master(), std::move(script));
  }
  // Configures and lets the set-up finish: a modem that answers in real
  // time with virtual time standing still; for a silent one virtual time
  // runs on until every limit has passed.
  std::optional<bool> Configure(bool answers = true) {
    std::optional<bool> listening;
    ConfigureControlLinkModem(settings_, *modem_, *initializer_, loop_,
                              activity_, [&](bool ok) { listening = ok; });
    if (!answers) {
      loop_.RunFor(60'000);
    } else {
      Until([&] { return listening.has_value(); });
    }
    return listening;
  }
  // Lets the loop handle what the modem's reader posts until `done`.
  template <typename F>
  void Until(F done) {
    SettleUntil(loop_, done);
  }

  VirtualTimeLoop loop_;
  PtyPair pty_;
  std::unique_ptr<ScriptedModem> peer_;
  ActivityLog activity_{loop_};
  LogRecorder log_{activity_};
  LinkSettings settings_;
  std::unique_ptr<ControlModem> modem_ = std::make_unique<ControlModem>();
  std::unique_ptr<ModemInitializer> initializer_ =
      std::make_unique<ModemInitializer>(*modem_, loop_);
  Registration rings_;
  int ring_count_ = 0;
};

TEST_F(ConfigureControlLinkModemTest,
       AnInitialisedModemPostsOneMessagePerRing) {
  Attach(ModemScript::Hayes());
  ASSERT_EQ(true, Configure());
  EXPECT_EQ(
      std::vector<std::string>{
          "I: Control-link modem initialized on port COM6"},
      log_.Lines());
  peer_->Send("\r\nRING\r\n");
  peer_->Send("\r\nRI");  // a ring split over two writes
  peer_->Send("NG\r\n");
  peer_->Send("\r\nNO CARRIER\r\n");
  peer_->Send("\r\nRING\r\n");
  Until([&] { return ring_count_ >= 3; });
  modem_->Close();
  loop_.Settle();
  EXPECT_EQ(3, ring_count_);
}

TEST_F(ConfigureControlLinkModemTest, APortThatCannotBeOpenedIsLogged) {
  struct Case {
    const char* what;
    bool taken;  // another program has the port, or it is not there
    const char* line;
  };
  const Case cases[] = {
      {"in use", true,
       "E: Control-link modem port COM6 cannot be opened - check if port is "
       "in use by another application."},
      {"missing", false,
       "E: Control-link modem port COM6 cannot be opened (No such file or "
       "directory) - check configuration."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TtyPort holder;
    if (c.taken) {
      ASSERT_EQ(0, holder.Open(pty_.SlavePath()));
    } else {
      settings_.port_paths = PortPathsWith({{6, "/nonexistent/ttyX"}});
    }
    log_.Clear();
    EXPECT_EQ(false, Configure());
    EXPECT_EQ(std::vector<std::string>{c.line}, log_.Lines());
    EXPECT_FALSE(modem_->IsOpen());
  }
}

TEST_F(ConfigureControlLinkModemTest,
       AModemThatSaysNothingIsLoggedAndNotListenedTo) {
  ModemScript silent;
  silent.silent = true;
  Attach(silent);
  EXPECT_EQ(false, Configure(/*answers=*/false));
  EXPECT_EQ((std::vector<std::string>{"E: No response from control-link modem "
                                      "on COM6 - check configuration."}),
            log_.Lines());
  EXPECT_TRUE(modem_->IsOpen()) << "the port stays open";
  EXPECT_FALSE(modem_->ExchangeDataCallback(nullptr))
      << "no ring detector listens";
}

TEST_F(ConfigureControlLinkModemTest, AnErrorToTheSetupIsNoResponseEither) {
  ModemScript script = ModemScript::Hayes();
  script.answers["ATE0X3V1&D1"] = "ERROR";
  Attach(script);
  EXPECT_EQ(false, Configure());
  EXPECT_EQ((std::vector<std::string>{"E: No response from control-link modem "
                                      "on COM6 - check configuration."}),
            log_.Lines());
}

TEST_F(ConfigureControlLinkModemTest, ModemPortZeroClosesThePort) {
  Attach(ModemScript::Hayes());
  ASSERT_EQ(true, Configure());
  settings_.ModemPort = 0;
  EXPECT_EQ(false, Configure());
  EXPECT_FALSE(modem_->IsOpen());
  TtyPort other;
  EXPECT_EQ(0, other.Open(pty_.SlavePath())) << "the port was given back";
  EXPECT_EQ(1u, log_.Lines().size()) << "closing logs nothing";
}

}  // namespace

}  // namespace bw
