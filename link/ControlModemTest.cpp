#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "link/ControlModem.h"
#include "link/testing/ScriptedModem.h"
#include "platform/serial/testing/PtyPair.h"

namespace bw {

namespace {

using Commands = std::vector<std::string>;

// Short limits, so that a modem that says nothing fails quickly.
constexpr ControlModem::TimeLimits kQuick{100, 100, 100};

class ControlModemTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pty_.IsOpen()); }

  // Connects `script` to the station's side of a pseudo-terminal.
  void Attach(ModemScript script, ControlModem::TimeLimits limits = {}) {
    peer_ = std::make_unique<ScriptedModem>(pty_.Master(), std::move(script));
    modem_ = std::make_unique<ControlModem>(limits);
    ASSERT_EQ(0, modem_->OpenByName(pty_.SlavePath(), 2400));
  }

  PtyPair pty_;
  std::unique_ptr<ScriptedModem> peer_;
  std::unique_ptr<ControlModem> modem_;  // closed before the peer goes
};

TEST_F(ControlModemTest, AnOrdinaryHayesModemInitialisesInTheFullSequence) {
  Attach(ModemScript::Hayes("Generic 33600 Data/Fax",
                            "+MS: (0,1,2,3),(0,1)\r\n\r\nOK"));
  EXPECT_EQ("Not initialized", modem_->StateName());
  ASSERT_TRUE(modem_->Initialize());
  EXPECT_EQ("Disconnected", modem_->StateName());
  EXPECT_EQ(ControlModem::kTypeMsCommand, modem_->ModemType());
  EXPECT_EQ("Generic 33600 Data/Fax", modem_->Identification());
  EXPECT_EQ((Commands{"ATZ", "ATE0", "ATI3", "AT+MS=?", "AT&U0", "AT&N0",
                      "ATE0X3V1&D1"}),
            peer_->Commands());
}

struct TypeCase {
  const char* identification;
  const char* ms_answer;
  int type;
  bool ms_asked;
};

const TypeCase kTypeCases[] = {
    {"U.S. Robotics 56K FAX EXT V4.1.60", "ERROR",
     ControlModem::kTypeUsRobotics, false},
    {"3Com U.S. Robotics 56K", "ERROR", ControlModem::kTypeUsRobotics, false},
    {"Sportster 14400", "ERROR", ControlModem::kTypeUsRobotics, false},
    {"Generic 56K", "+MS: V92\r\n\r\nOK", ControlModem::kTypeMsCommand, true},
    {"LT V.92 Data+Fax Modem", "ERROR", ControlModem::kTypeLucent, true},
    {"Generic 56K", "ERROR", ControlModem::kTypeNone, true},
    {"sportster lower case", "ERROR", ControlModem::kTypeNone, true},
};

TEST_F(ControlModemTest, IdentifyRecognisesTheTypesInOrder) {
  for (const TypeCase& c : kTypeCases) {
    SCOPED_TRACE(c.identification);
    Attach(ModemScript::Hayes(c.identification, c.ms_answer));
    ASSERT_TRUE(modem_->SendCommand("ATE0", 3000));
    EXPECT_EQ(c.type != ControlModem::kTypeNone, modem_->Identify());
    EXPECT_EQ(c.type, modem_->ModemType());
    EXPECT_EQ(c.identification, modem_->Identification());
    const Commands sent = peer_->Commands();
    EXPECT_EQ(c.ms_asked,
              std::find(sent.begin(), sent.end(), "AT+MS=?") != sent.end());
    modem_.reset();
    peer_.reset();
  }
}

TEST_F(ControlModemTest, TheIdentificationIsRepeatedOnlyWhileTheTypeIsUnknown) {
  Attach(ModemScript::Hayes("Sportster 33600"));
  ASSERT_TRUE(modem_->Initialize());
  ASSERT_TRUE(modem_->Initialize()) << "again from Disconnected";
  const Commands sent = peer_->Commands();
  EXPECT_EQ(1, std::count(sent.begin(), sent.end(), "ATI3"));
}

TEST_F(ControlModemTest, AnErrorToTheFinalSetupFailsAndLeavesTheStateAlone) {
  ModemScript script = ModemScript::Hayes();
  script.answers["ATE0X3V1&D1"] = "ERROR";
  Attach(script);
  EXPECT_FALSE(modem_->Initialize());
  EXPECT_EQ(ControlModem::kNotInitialized, modem_->ModemState());
  EXPECT_EQ("ERROR", modem_->Response());
}

TEST_F(ControlModemTest, AnErrorToEchoOffStopsAtOnce) {
  ModemScript script = ModemScript::Hayes();
  script.answers["ATE0"] = "ERROR";
  Attach(script);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(modem_->Initialize());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2))
      << "ERROR completes the answer without waiting for the time limit";
  EXPECT_EQ((Commands{"ATZ", "ATE0"}), peer_->Commands());
}

TEST_F(ControlModemTest, WithoutAmpersandUTheAmpersandNIsNotSent) {
  ModemScript script = ModemScript::Hayes("Sportster");
  script.answers["AT&U0"] = "ERROR";
  Attach(script);
  EXPECT_TRUE(modem_->Initialize());
  EXPECT_EQ((Commands{"ATZ", "ATE0", "ATI3", "AT&U0", "ATE0X3V1&D1"}),
            peer_->Commands());
}

TEST_F(ControlModemTest, ASilentModemFailsWhenTheTimeRunsOut) {
  ModemScript script;
  script.silent = true;
  Attach(script, kQuick);
  EXPECT_FALSE(modem_->Initialize());
  EXPECT_EQ(ControlModem::kNotInitialized, modem_->ModemState());
  EXPECT_EQ((Commands{"ATZ", "ATE0"}), peer_->Commands());
}

TEST_F(ControlModemTest, AnAnswerOtherThanExactlyOkDoesNotInitialise) {
  ModemScript script = ModemScript::Hayes("Sportster");
  script.answers["ATE0X3V1&D1"] = "OK?";
  Attach(script);
  EXPECT_FALSE(modem_->Initialize());
}

TEST_F(ControlModemTest, AnOkTerminatorTakesTheWholeMultiLineAnswer) {
  ModemScript script;
  script.answers["ATI3"] = "Sportster 14400\r\nRev. 3\r\n\r\nOK";
  script.echo = false;
  Attach(script);
  ASSERT_TRUE(modem_->SendCommand("ATI3", 3000, "OK\r\n"));
  EXPECT_EQ("Sportster 14400\r\nRev. 3", modem_->Response());
}

TEST_F(ControlModemTest, SendCommandPutsThePortsOwnCallbackBack) {
  ModemScript script = ModemScript::Hayes();
  script.echo = false;
  Attach(script);
  std::mutex mutex;
  std::condition_variable arrived;
  std::string heard;
  modem_->SetDataCallback([&](std::span<const uint8_t> block) {
    std::lock_guard lock(mutex);
    heard.append(block.begin(), block.end());
    arrived.notify_all();
  });
  ASSERT_TRUE(modem_->SendCommand("ATE0", 3000));
  peer_->Send("\r\nRING\r\n");
  std::unique_lock lock(mutex);
  ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(5), [&] {
    return heard.find("RING\r\n") != std::string::npos;
  }));
  EXPECT_EQ(std::string::npos, heard.find("OK"))
      << "the answer went to the collector";
}

TEST_F(ControlModemTest, NothingCanBeSentOnAClosedPort) {
  ControlModem closed(kQuick);
  EXPECT_FALSE(closed.SendCommand("ATZ", 100));
  EXPECT_FALSE(closed.Initialize());
}

TEST(ControlModemStateTest, StateNamesFollowTheTable) {
  const std::pair<int, const char*> kNames[] = {
      {0, "Not initialized"}, {1, "Disconnected"}, {2, "Connecting"},
      {3, "Connected"},       {4, "Command Mode"}, {5, "Disconnecting"},
      {6, "Unknown"},         {-1, "Unknown"},
  };
  for (const auto& [state, name] : kNames) {
    EXPECT_EQ(name, ControlModem::StateName(state)) << state;
  }
}

}  // namespace

}  // namespace bw
