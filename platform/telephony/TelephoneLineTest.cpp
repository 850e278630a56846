// The line's own logic against a scripted SIP stack, in virtual time: which
// events reach the patch controller, when rings repeat, and what requests
// reach the stack. The real stack is tested in TelephoneLineSipTest.
#include <gtest/gtest.h>

#include "platform/MessageIds.h"
#include "platform/VirtualTimeLoop.h"
#include "platform/telephony/LineEvent.h"
#include "platform/telephony/TelephoneLine.h"

namespace bw {
namespace {

using Events = std::vector<std::pair<uintptr_t, intptr_t>>;

// Records requests; the test plays the stack's events through Emit.
struct Script {
  SipStack::Listener listener;
  std::vector<std::string> requests;
  uint64_t next_call = 100;
  bool start_ok = true;
};

class ScriptedStack final : public SipStack {
 public:
  explicit ScriptedStack(Script& script) : script_(script) {}
  bool Start(const SipAccount& account, CallAudio&, Listener l) override {
    script_.requests.push_back("start " + account.name);
    script_.listener = std::move(l);
    return script_.start_ok;
  }
  void Stop() override {
    script_.requests.push_back("stop");
    script_.listener = nullptr;
  }
  uint64_t Call(const std::string& uri) override {
    script_.requests.push_back("call " + uri);
    return script_.next_call++;
  }
  void Answer(uint64_t call) override {
    script_.requests.push_back("answer " + std::to_string(call));
  }
  void Hangup(uint64_t call) override {
    script_.requests.push_back("hangup " + std::to_string(call));
  }

 private:
  Script& script_;
};

class TelephoneLineTest : public ::testing::Test {
 protected:
  TelephoneLineTest() {
    SipAccount pbx;
    pbx.name = "Club PBX";
    pbx.registrar = "pbx.example.net";
    SipAccount direct;
    direct.name = "Direct";
    line_ = std::make_unique<TelephoneLine>(
        loop_, std::vector<SipAccount>{pbx, direct},
        DialingLocation{"1", "555", ""},
        [this] { return std::make_unique<ScriptedStack>(script_); });
    events_ = loop_.On(WM_PATCH_LINE_EVENT, [this](const Message& m) {
      seen_.push_back({m.wparam, m.lparam});
    });
  }

  void Emit(SipEvent::Kind kind, uint64_t call = 0, int code = 0,
            char digit = 0) {
    ASSERT_TRUE(script_.listener);
    script_.listener({kind, call, code, digit});
    loop_.Settle();
  }

  VirtualTimeLoop loop_;
  Script script_;
  std::unique_ptr<TelephoneLine> line_;
  Registration events_;
  Events seen_;
};

TEST_F(TelephoneLineTest, DevicesAreTheAccountsByNumber) {
  std::vector<std::string> list = {"kept"};
  EXPECT_EQ(2, line_->EnumerateDevices(list));
  EXPECT_EQ((std::vector<std::string>{"kept", "0=Club PBX", "1=Direct"}), list);
}

TEST_F(TelephoneLineTest, OpenChecksTheDeviceNumber) {
  EXPECT_TRUE(line_->Open(-1, false));  // nothing to start
  EXPECT_TRUE(script_.requests.empty());
  EXPECT_FALSE(line_->Open(2, true));
  EXPECT_EQ(kLineErrorBadDevice, line_->LastResult());
  EXPECT_FALSE(line_->PlaceCall("100"));
  EXPECT_EQ(kLineErrorNotOpen, line_->LastResult());
  script_.start_ok = false;
  EXPECT_FALSE(line_->Open(0, true));
  EXPECT_EQ(kLineErrorStackFailed, line_->LastResult());
}

TEST_F(TelephoneLineTest, AnOutgoingCallIsConnectedThenEndedByTheFarEnd) {
  ASSERT_TRUE(line_->Open(0, true));
  ASSERT_TRUE(line_->PlaceCall("5552345678"));
  EXPECT_EQ(0, line_->LastResult());
  EXPECT_EQ("call sip:5552345678@pbx.example.net", script_.requests.back());
  Emit(SipEvent::Kind::kConnected, 100);
  Emit(SipEvent::Kind::kDigit, 100, 0, '7');
  Emit(SipEvent::Kind::kEnded, 100);
  EXPECT_EQ(
      (Events{{kLineConnected, 0}, {kLineDigit, '7'}, {kLineCallEnded, 0}}),
      seen_);
  EXPECT_FALSE(line_->HasCall());
}

TEST_F(TelephoneLineTest, AFailedCallGivesItsStatus) {
  ASSERT_TRUE(line_->Open(0, true));
  ASSERT_TRUE(line_->PlaceCall("100"));
  Emit(SipEvent::Kind::kFailed, 100, 486);
  EXPECT_EQ((Events{{kLineRequestFailed, 486}}), seen_);
  int in = 0, out = 0;
  line_->GetWaveIDs(in, out);
  EXPECT_EQ(-1, in);
  EXPECT_EQ(-1, out);
}

TEST_F(TelephoneLineTest, ADroppedCallTellsNothingMore) {
  ASSERT_TRUE(line_->Open(0, true));
  ASSERT_TRUE(line_->PlaceCall("100"));
  Emit(SipEvent::Kind::kConnected, 100);
  line_->DropCall();
  EXPECT_EQ("hangup 100", script_.requests.back());
  Emit(SipEvent::Kind::kDigit, 100, 0, '1');
  Emit(SipEvent::Kind::kEnded, 100);
  EXPECT_EQ((Events{{kLineConnected, 0}}), seen_);
}

TEST_F(TelephoneLineTest, PlacingACallDropsTheOneBefore) {
  ASSERT_TRUE(line_->Open(0, true));
  ASSERT_TRUE(line_->PlaceCall("100"));
  ASSERT_TRUE(line_->PlaceCall("200"));
  EXPECT_EQ("hangup 100", script_.requests[script_.requests.size() - 2]);
  Emit(SipEvent::Kind::kFailed, 100, 487);  // the first one's end
  Emit(SipEvent::Kind::kConnected, 101);
  EXPECT_EQ((Events{{kLineConnected, 0}}), seen_);
}

TEST_F(TelephoneLineTest, AnOfferedCallRingsEverySixSecondsUntilAnswered) {
  ASSERT_TRUE(line_->Open(1, true));
  EXPECT_FALSE(line_->Answer());
  Emit(SipEvent::Kind::kIncoming, 7);
  EXPECT_EQ((Events{{kLineRinging, 0}}), seen_);
  loop_.RunFor(TelephoneLine::kRingRepeatMs - 1);
  EXPECT_EQ(1u, seen_.size());
  loop_.RunFor(1);
  EXPECT_EQ(2u, seen_.size());
  loop_.RunFor(2 * TelephoneLine::kRingRepeatMs);
  EXPECT_EQ(4u, seen_.size());
  int in = 0, out = 0;
  line_->GetWaveIDs(in, out);
  EXPECT_EQ(kCallWaveInDevice, in);
  EXPECT_EQ(kCallWaveOutDevice, out);

  ASSERT_TRUE(line_->Answer());
  EXPECT_EQ("answer 7", script_.requests.back());
  Emit(SipEvent::Kind::kConnected, 7);
  loop_.RunFor(3 * TelephoneLine::kRingRepeatMs);
  EXPECT_EQ((Events{{kLineRinging, 0},
                    {kLineRinging, 0},
                    {kLineRinging, 0},
                    {kLineRinging, 0},
                    {kLineConnected, 0}}),
            seen_);
}

TEST_F(TelephoneLineTest, ACallerWhoGivesUpStopsTheRinging) {
  ASSERT_TRUE(line_->Open(1, true));
  Emit(SipEvent::Kind::kIncoming, 7);
  Emit(SipEvent::Kind::kEnded, 7);
  loop_.RunFor(3 * TelephoneLine::kRingRepeatMs);
  EXPECT_EQ((Events{{kLineRinging, 0}, {kLineCallEnded, 0}}), seen_);
  EXPECT_FALSE(line_->Answer());
}

TEST_F(TelephoneLineTest, WithoutNotifyNothingIsPosted) {
  ASSERT_TRUE(line_->Open(1, false));
  Emit(SipEvent::Kind::kIncoming, 7);
  EXPECT_TRUE(line_->HasCall());
  loop_.RunFor(TelephoneLine::kRingRepeatMs);
  EXPECT_TRUE(seen_.empty());
}

TEST_F(TelephoneLineTest, AStackThatCannotStartFailsTheCallInProgress) {
  ASSERT_TRUE(line_->Open(0, true));
  ASSERT_TRUE(line_->PlaceCall("100"));
  Emit(SipEvent::Kind::kStartFailed);
  EXPECT_EQ((Events{{kLineRequestFailed, kSipStackUnavailable}}), seen_);
  EXPECT_FALSE(line_->PlaceCall("100"));
  EXPECT_EQ(kLineErrorStackFailed, line_->LastResult());
}

TEST_F(TelephoneLineTest, EventsOfAClosedLineAreDropped) {
  ASSERT_TRUE(line_->Open(1, true));
  SipStack::Listener old = script_.listener;
  line_->Close();
  EXPECT_EQ("stop", script_.requests.back());
  old({SipEvent::Kind::kIncoming, 7, 0, 0});
  loop_.Settle();
  EXPECT_TRUE(seen_.empty());
  EXPECT_FALSE(line_->HasCall());
}

TEST_F(TelephoneLineTest, TranslateNumberUsesTheLocation) {
  std::string dialable, displayable;
  bool long_distance = false;
  line_->TranslateNumber("8005551234", dialable, displayable, long_distance);
  EXPECT_EQ("18005551234", dialable);
  EXPECT_EQ("+1 (800) 555-1234", displayable);
  EXPECT_TRUE(long_distance);
}

}  // namespace
}  // namespace bw
