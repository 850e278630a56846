#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "link/ConfigureControlLinkModem.h"
#include "link/testing/PostedMessages.h"
#include "link/testing/ScriptedModem.h"
#include "platform/MessageIds.h"
#include "platform/serial/TtyPort.h"
#include "platform/serial/testing/PtyPair.h"
#include "platform/testing/LogRecorder.h"

namespace bw {

namespace {

class ConfigureControlLinkModemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty_.IsOpen());
    settings_.ModemPort = 6;
    settings_.port_paths = PortPathsWith({{6, pty_.SlavePath()}});
  }
  void Attach(ModemScript script) {
    peer_ = std::make_unique<ScriptedModem>(pty_.Master(), std::move(script));
  }
  bool Configure() {
    return ConfigureControlLinkModem(settings_, *modem_, posted_.Loop(),
                                     activity_);
  }

  PtyPair pty_;
  std::unique_ptr<ScriptedModem> peer_;
  PostedMessages posted_;
  ActivityLog activity_{posted_.Loop()};
  LogRecorder log_{activity_};
  LinkSettings settings_;
  std::unique_ptr<ControlModem> modem_ =
      std::make_unique<ControlModem>(ControlModem::TimeLimits{100, 100, 100});
};

TEST_F(ConfigureControlLinkModemTest,
       AnInitialisedModemPostsOneMessagePerRing) {
  Attach(ModemScript::Hayes());
  ASSERT_TRUE(Configure());
  EXPECT_EQ(
      std::vector<std::string>{
          "I: Control-link modem initialized on port COM6"},
      log_.Lines());
  peer_->Send("\r\nRING\r\n");
  peer_->Send("\r\nRI");  // a ring split over two writes
  peer_->Send("NG\r\n");
  peer_->Send("\r\nNO CARRIER\r\n");
  peer_->Send("\r\nRING\r\n");
  ASSERT_TRUE(posted_.WaitFor(WM_LINK_RING, 3));
  modem_->Close();
  posted_.Drain();
  EXPECT_EQ(3u, posted_.Seen(WM_LINK_RING).size());
}

TEST_F(ConfigureControlLinkModemTest, APortThatCannotBeOpenedIsLogged) {
  TtyPort holder;  // another program has the port
  ASSERT_EQ(0, holder.Open(pty_.SlavePath()));
  EXPECT_FALSE(Configure());
  EXPECT_EQ((std::vector<std::string>{
                "E: Control-link modem port COM6 cannot be opened - "
                "check if port is in use by another application."}),
            log_.Lines());
  EXPECT_FALSE(modem_->IsOpen());
}

TEST_F(ConfigureControlLinkModemTest,
       AModemThatSaysNothingIsLoggedAndNotListenedTo) {
  ModemScript silent;
  silent.silent = true;
  Attach(silent);
  EXPECT_FALSE(Configure());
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
  EXPECT_FALSE(Configure());
  EXPECT_EQ((std::vector<std::string>{"E: No response from control-link modem "
                                      "on COM6 - check configuration."}),
            log_.Lines());
}

TEST_F(ConfigureControlLinkModemTest, ModemPortZeroClosesThePort) {
  Attach(ModemScript::Hayes());
  ASSERT_TRUE(Configure());
  settings_.ModemPort = 0;
  EXPECT_FALSE(Configure());
  EXPECT_FALSE(modem_->IsOpen());
  TtyPort other;
  EXPECT_EQ(0, other.Open(pty_.SlavePath())) << "the port was given back";
  EXPECT_EQ(1u, log_.Lines().size()) << "closing logs nothing";
}

}  // namespace

}  // namespace bw
