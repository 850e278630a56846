#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/ControlModem.h"
#include "link/ModemInitializer.h"
#include "link/testing/ScriptedModem.h"
#include "platform/VirtualTimeLoop.h"
#include "platform/serial/testing/PtyPair.h"
#include "platform/testing/SettleUntil.h"

namespace bw {

namespace {

using Commands = std::vector<std::string>;
using namespace std::chrono_literals;

class ControlModemTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pty_.IsOpen()); }

  // Connects `script` to the station's side of a pseudo-terminal.
  void Attach(ModemScript script, ControlModem::TimeLimits limits = {}) {
    // The peer is in place before the modem opens its side, and a result of 0 from OpenByName
    // means success.
    peer_ = std::make_unique<ScriptedModem>(pty_.Master(), std::move(script));
    modem_ = std::make_unique<ControlModem>(limits);
    ASSERT_EQ(0, modem_->OpenByName(pty_.SlavePath(), 2400));
  }

  // Runs the loop-driven initialisation to its end. A modem that answers
  // is waited for (in real time, with virtual time standing still, so no
  // limit can run out meanwhile); for a silent one, virtual time moves on
  // until every limit has run out.
  struct Outcome {
    bool finished = false;
    bool ok = false;
    uint64_t virtual_ms = 0;  // loop time the conversation took
  };
  Outcome RunInitializer(bool answers) {
    Outcome outcome;
    ModemInitializer initializer(*modem_, loop_);
    const uint64_t start = loop_.Elapsed();
    EXPECT_TRUE(initializer.Start([&](bool ok) {
      outcome.finished = true;
      outcome.ok = ok;
      outcome.virtual_ms = loop_.Elapsed() - start;
    }));
    if (answers) {
      SettleUntil(loop_, [&] { return outcome.finished; });
    } else {
      loop_.RunFor(60'000);
    }
    return outcome;
  }

  // The commands the peer has read, once there are `count` (it reads on a
  // thread of its own, perhaps after the station has moved on).
  Commands CommandsWhenThere(size_t count) {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (peer_->Commands().size() < count &&
           std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(1ms);
    }
    return peer_->Commands();
  }

  VirtualTimeLoop loop_;
  PtyPair pty_;
  std::unique_ptr<ScriptedModem> peer_;
  std::unique_ptr<ControlModem> modem_;  // closed before the peer goes
};

ModemScript WithAnswer(ModemScript script, const std::string& command,
                       const std::string& answer) {
  script.answers[command] = answer;
  return script;
}

ModemScript Silent() {
  ModemScript script;
  script.silent = true;
  return script;
}

struct InitCase {
  const char* what;
  ModemScript script;
  bool answers;  // false: silent, its limits run out in virtual time
  bool ok;
  Commands commands;
  uint64_t virtual_ms;  // how long the station waited for the modem
};

TEST_F(ControlModemTest, InitialisationFollowsTheModemsAnswers) {
  const ModemScript sportster = ModemScript::Hayes("Sportster 33600");
  const Commands full = {"ATZ",   "ATE0",  "ATI3",
                         "AT&U0", "AT&N0", "ATE0X3V1&D1"};
  const InitCase cases[] = {
      {"every answer OK", sportster, true, true, full, 0},
      {"ERROR to the final setup fails",
       WithAnswer(sportster, "ATE0X3V1&D1", "ERROR"), true, false, full, 0},
      {"an answer other than exactly OK fails",
       WithAnswer(sportster, "ATE0X3V1&D1", "OK?"), true, false, full, 0},
      {"ERROR to echo-off stops at once, without waiting",
       WithAnswer(sportster, "ATE0", "ERROR"),
       true,
       false,
       {"ATZ", "ATE0"},
       0},
      {"without &U0 no &N0 is sent",
       WithAnswer(sportster, "AT&U0", "ERROR"),
       true,
       true,
       {"ATZ", "ATE0", "ATI3", "AT&U0", "ATE0X3V1&D1"},
       0},
      {"a silent modem fails when reset and echo-off time out",
       Silent(),
       false,
       false,
       {"ATZ", "ATE0"},
       2000 + 3000},
  };
  for (const InitCase& c : cases) {
    SCOPED_TRACE(c.what);
    Attach(c.script);
    const Outcome outcome = RunInitializer(c.answers);
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(c.ok, outcome.ok);
    EXPECT_EQ(c.virtual_ms, outcome.virtual_ms);
    EXPECT_EQ(
        c.ok ? ControlModem::kDisconnected : ControlModem::kNotInitialized,
        modem_->ModemState());
    EXPECT_EQ(c.commands, CommandsWhenThere(c.commands.size()));
    modem_.reset();
    peer_.reset();
  }
}

TEST_F(ControlModemTest, TheLoopDrivenSetupFindsTheTypeAsTheBlockingOne) {
  Attach(ModemScript::Hayes("Generic 33600 Data/Fax",
                            "+MS: (0,1,2,3),(0,1)\r\n\r\nOK"));
  const Outcome outcome = RunInitializer(true);
  ASSERT_TRUE(outcome.ok);
  EXPECT_EQ(ControlModem::kTypeMsCommand, modem_->ModemType());
  EXPECT_EQ("Generic 33600 Data/Fax", modem_->Identification());
  EXPECT_EQ((Commands{"ATZ", "ATE0", "ATI3", "AT+MS=?", "AT&U0", "AT&N0",
                      "ATE0X3V1&D1"}),
            peer_->Commands());
}

TEST_F(ControlModemTest, CancelGivesThePortItsOwnCallbackBack) {
  Attach(Silent());
  std::mutex mutex;
  std::string heard;
  modem_->SetDataCallback([&](std::span<const uint8_t> block) {
    std::lock_guard lock(mutex);
    heard.append(block.begin(), block.end());
  });
  bool called = false;
  {
    ModemInitializer initializer(*modem_, loop_);
    ASSERT_TRUE(initializer.Start([&](bool) { called = true; }));
    loop_.RunFor(1000);
    EXPECT_TRUE(initializer.IsRunning());
  }  // destroyed mid-conversation
  loop_.RunFor(60'000);
  EXPECT_FALSE(called);
  EXPECT_EQ(Commands{"ATZ"}, CommandsWhenThere(1));
  peer_->Send("RING\r\n");
  const auto until = std::chrono::steady_clock::now() + 10s;
  for (;;) {
    {
      std::lock_guard lock(mutex);
      if (heard.find("RING") != std::string::npos) break;
    }
    ASSERT_LT(std::chrono::steady_clock::now(), until);
    std::this_thread::sleep_for(1ms);
  }
}

TEST_F(ControlModemTest, AnOrdinaryHayesModemInitialisesInTheFullSequence) {
  Attach(ModemScript::Hayes("Generic 33600 Data/Fax",
                            "+MS: (0,1,2,3),(0,1)\r\n\r\nOK"));
  EXPECT_EQ("Not initialized", modem_->StateName());
  ASSERT_TRUE(modem_->Initialize());
  EXPECT_EQ("Disconnected", modem_->StateName());
  EXPECT_EQ(ControlModem::kTypeMsCommand, modem_->ModemType());
  EXPECT_EQ("Generic 33600 Data/Fax", modem_->Identification());
  // The type is unknown at the start, so ATI3 and AT+MS=? fall between ATE0 and AT&U0. AT&N0
  // appears because AT&U0 was answered "OK".
  EXPECT_EQ((Commands{"ATZ", "ATE0", "ATI3", "AT+MS=?", "AT&U0", "AT&N0",
                      "ATE0X3V1&D1"}),
            peer_->Commands());
}

// One modem's two answers with the type they must lead to. ms_asked tells whether AT+MS=? should
// have been sent at all, which shows where the search stopped.
struct TypeCase {
  const char* identification;
  const char* ms_answer;
  int type;
  bool ms_asked;
};

// The LT entry answers ERROR to AT+MS=?, without which it would count as kTypeMsCommand. The
// lower-case entry shows that the maker names must match in case.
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
    // Identify is called on its own here, so ATE0 goes first, as it does in Initialize.
    ASSERT_TRUE(modem_->SendCommand("ATE0", 3000));
    EXPECT_EQ(c.type != ControlModem::kTypeNone, modem_->Identify());
    EXPECT_EQ(c.type, modem_->ModemType());
    EXPECT_EQ(c.identification, modem_->Identification());
    const Commands sent = peer_->Commands();
    EXPECT_EQ(c.ms_asked,
              std::find(sent.begin(), sent.end(), "AT+MS=?") != sent.end());
    // The modem is closed before its peer goes. Attach alone would replace the peer first, while
    // the old modem still had its side open.
    modem_.reset();
    peer_.reset();
  }
}

TEST_F(ControlModemTest, TheIdentificationIsRepeatedOnlyWhileTheTypeIsUnknown) {
  Attach(ModemScript::Hayes("Sportster 33600"));
  ASSERT_TRUE(modem_->Initialize());
  // The first run set both the state and the type, so this one is allowed and skips Identify. ATI3
  // is therefore counted once.
  ASSERT_TRUE(modem_->Initialize()) << "again from Disconnected";
  const Commands sent = peer_->Commands();
  EXPECT_EQ(1, std::count(sent.begin(), sent.end(), "ATI3"));
}

TEST_F(ControlModemTest, AnOkTerminatorTakesTheWholeMultiLineAnswer) {
  ModemScript script;
  script.answers["ATI3"] = "Sportster 14400\r\nRev. 3\r\n\r\nOK";
  script.echo = false;
  Attach(script);
  // The answer holds several line ends, so the default terminator could not mark where it stops.
  // The closing "OK" and the blank line before it are not part of Response().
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
  // Runs on the port's reader thread, hence the mutex around `heard` and the notification.
  modem_->SetDataCallback([&](std::span<const uint8_t> block) {
    std::lock_guard lock(mutex);
    heard.append(block.begin(), block.end());
    arrived.notify_all();
  });
  ASSERT_TRUE(modem_->SendCommand("ATE0", 3000));
  // Sent after SendCommand has returned, so it must reach the restored callback and not the
  // collector.
  peer_->Send("\r\nRING\r\n");
  std::unique_lock lock(mutex);
  // The condition is tested before waiting, so text that came early is not missed, and `heard`
  // accumulates, so RING may arrive in pieces.
  ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(5), [&] {
    return heard.find("RING\r\n") != std::string::npos;
  }));
  EXPECT_EQ(std::string::npos, heard.find("OK"))
      << "the answer went to the collector";
}

TEST_F(ControlModemTest, NothingCanBeSentOnAClosedPort) {
  ControlModem closed;
  EXPECT_FALSE(closed.SendCommand("ATZ", 100));
  EXPECT_FALSE(closed.Initialize());
}

// Goes through the static overload, so states the class never enters can be tested, along with the
// numbers just outside the table, 6 and -1.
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
