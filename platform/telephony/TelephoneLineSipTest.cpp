// The telephone line against SIPp as the far end, on the loopback
// interface with ports of each test's own (SippPeer), in real time: the
// SIP stack and SIPp are real processes and threads. Every wait has a
// generous limit and ends as soon as what it waits for has happened.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/MessageIds.h"
#include "platform/VirtualTimeLoop.h"
#include "platform/telephony/LineEvent.h"
#include "platform/telephony/TelephoneLine.h"
#include "platform/telephony/testing/SippPeer.h"
#include "platform/telephony/testing/SippScenarios.h"
#include "platform/telephony/testing/Tone.h"

namespace bw {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kLimit = std::chrono::seconds(60);

class TelephoneLineSipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    events_ = loop_.On(WM_PATCH_LINE_EVENT, [this](const Message& m) {
      seen_.push_back({m.wparam, m.lparam});
    });
  }

  // Opens a direct-call line (no registrar) on any free port.
  void OpenDirect(SipAccount account = {}) {
    if (account.name.empty()) account.name = "Direct";
    account.local_port = 0;
    line_ = std::make_unique<TelephoneLine>(
        loop_, std::vector<SipAccount>{account}, DialingLocation{});
    ASSERT_TRUE(line_->Open(0, true));
  }

  // Handles what the line posts until `done`, in real time; false after
  // the limit.
  bool WaitUntil(const std::function<bool()>& done) {
    const auto deadline = Clock::now() + kLimit;
    while (Clock::now() < deadline) {
      loop_.Settle();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  bool WaitForEvent(uintptr_t code) {
    return WaitUntil([&] {
      for (const auto& e : seen_) {
        if (e.first == code) return true;
      }
      return false;
    });
  }
  // Records what the far end sends for `seconds` of heard audio.
  std::vector<int16_t> Hear(double seconds) {
    std::vector<int16_t> heard;
    const size_t want = static_cast<size_t>(seconds * CallAudio::kRate);
    WaitUntil([&] {
      int16_t chunk[800];
      const size_t n = line_->Audio().TakeHeard(chunk);
      heard.insert(heard.end(), chunk, chunk + n);
      return heard.size() >= want;
    });
    return heard;
  }
  std::string Seen() const {
    std::string s;
    for (const auto& e : seen_) {
      s += "(" + std::to_string(e.first) + "," + std::to_string(e.second) + ")";
    }
    return s;
  }

  VirtualTimeLoop loop_;
  Registration events_;
  std::vector<std::pair<uintptr_t, intptr_t>> seen_;
  std::unique_ptr<TelephoneLine> line_;
};

TEST_F(TelephoneLineSipTest, OutgoingCallHearsTheFarEndsTone) {
  SippPeer::Options options;
  options.files = {{"tone.wav", UlawWav(Sine(440, 4))}};
  options.scenario = AnsweringScenario(
      R"(<nop><action><exec rtp_stream="tone.wav,1,0" /></action></nop>)",
      kRecvByeSendOk);
  auto far = SippPeer::Start(options);
  ASSERT_TRUE(far);
  OpenDirect();
  ASSERT_TRUE(line_->PlaceCall("tone@" + far->HostPort()));
  ASSERT_TRUE(WaitForEvent(kLineConnected)) << Seen() << far->Output();
  int in = 0, out = 0;
  line_->GetWaveIDs(in, out);
  EXPECT_EQ(kCallWaveInDevice, in);
  EXPECT_EQ(kCallWaveOutDevice, out);

  const std::vector<int16_t> heard = Hear(2.5);
  EXPECT_NEAR(440, LoudPitch(heard), 15);
  line_->DropCall();
  EXPECT_EQ(0, far->Wait()) << far->Output();
  EXPECT_EQ(-1, (line_->GetWaveIDs(in, out), in));
}

TEST_F(TelephoneLineSipTest, OutgoingCallIsHeardAtTheFarEnd) {
  // The far end echoes what it receives, so the station hears its own tone
  // come back only if it went out.
  SippPeer::Options options;
  options.scenario = AnsweringScenario("", kRecvByeSendOk);
  options.args = {"-rtp_echo"};
  auto far = SippPeer::Start(options);
  ASSERT_TRUE(far);
  OpenDirect();
  ASSERT_TRUE(line_->PlaceCall("echo@" + far->HostPort()));
  ASSERT_TRUE(WaitForEvent(kLineConnected)) << Seen() << far->Output();
  const std::vector<int16_t> tone = Sine(1000, 3);
  line_->Audio().AppendSent(tone);
  const std::vector<int16_t> heard = Hear(2.5);
  EXPECT_NEAR(1000, LoudPitch(heard), 25);
  line_->DropCall();
  EXPECT_EQ(0, far->Wait()) << far->Output();
}

TEST_F(TelephoneLineSipTest, BusyFarEndFailsTheCallWithItsStatus) {
  SippPeer::Options options;
  options.scenario = BusyScenario();
  auto far = SippPeer::Start(options);
  ASSERT_TRUE(far);
  OpenDirect();
  ASSERT_TRUE(line_->PlaceCall("busy@" + far->HostPort()));
  ASSERT_TRUE(WaitForEvent(kLineRequestFailed)) << Seen();
  const std::vector<std::pair<uintptr_t, intptr_t>> failed = {
      {kLineRequestFailed, 486}};
  EXPECT_EQ(failed, seen_);
  EXPECT_FALSE(line_->HasCall());
  EXPECT_EQ(0, far->Wait()) << far->Output();
}

TEST_F(TelephoneLineSipTest, FarEndHangingUpEndsTheCall) {
  SippPeer::Options options;
  options.scenario =
      AnsweringScenario(R"(<pause milliseconds="300" />)", kSendBye);
  auto far = SippPeer::Start(options);
  ASSERT_TRUE(far);
  OpenDirect();
  ASSERT_TRUE(line_->PlaceCall("bye@" + far->HostPort()));
  ASSERT_TRUE(WaitForEvent(kLineCallEnded)) << Seen() << far->Output();
  const std::vector<std::pair<uintptr_t, intptr_t>> expected = {
      {kLineConnected, 0}, {kLineCallEnded, 0}};
  EXPECT_EQ(expected, seen_);
  EXPECT_FALSE(line_->HasCall());
  EXPECT_EQ(0, far->Wait()) << far->Output();
}

TEST_F(TelephoneLineSipTest, DigitsArriveAsTelephoneEventsAndInfo) {
  // "5" as an RFC 4733 telephone-event, then "#" in a SIP INFO.
  SippPeer::Options options;
  options.scenario = AnsweringScenario(R"(
  <pause milliseconds="300" />
  <nop><action><exec play_pcap_audio="/usr/share/sip-tester/dtmf_2833_5.pcap" /></action></nop>
  <pause milliseconds="1000" />
  <send>
    <![CDATA[
      INFO [next_url] SIP/2.0
      Via: SIP/2.0/UDP [local_ip]:[local_port];branch=[branch]
      From: [$callee];tag=[pid]far[call_number]
      To: [$caller]
      [last_Call-ID:]
      CSeq: 2 INFO
      Max-Forwards: 70
      Content-Type: application/dtmf-relay
      Content-Length: [len]

      Signal=#
      Duration=160
    ]]>
  </send>
  <recv response="200" />
)",
                                       kRecvByeSendOk);
  auto far = SippPeer::Start(options);
  ASSERT_TRUE(far);
  OpenDirect();
  ASSERT_TRUE(line_->PlaceCall("digits@" + far->HostPort()));
  auto digits = [&] {
    std::string d;
    for (const auto& e : seen_) {
      if (e.first == kLineDigit) d += static_cast<char>(e.second);
    }
    return d;
  };
  ASSERT_TRUE(WaitUntil([&] { return digits().size() >= 2; }))
      << Seen() << far->Output();
  EXPECT_EQ("5#", digits());
  line_->DropCall();
  EXPECT_EQ(0, far->Wait()) << far->Output();
}

TEST_F(TelephoneLineSipTest, IncomingCallRingsAndIsAnswered) {
  OpenDirect();
  ASSERT_TRUE(WaitUntil([&] { return line_->LocalPort() > 0; }));
  EXPECT_FALSE(line_->Answer());  // nothing offered yet
  EXPECT_EQ(kLineErrorNoCall, line_->LastResult());

  SippPeer::Options options;
  options.args = {"127.0.0.1:" + std::to_string(line_->LocalPort())};
  options.scenario = CallingScenario();
  auto far = SippPeer::Start(options);
  ASSERT_TRUE(far);
  ASSERT_TRUE(WaitForEvent(kLineRinging)) << far->Output();
  EXPECT_TRUE(line_->HasCall());
  ASSERT_TRUE(line_->Answer());
  ASSERT_TRUE(WaitForEvent(kLineCallEnded)) << Seen() << far->Output();
  const std::vector<std::pair<uintptr_t, intptr_t>> expected = {
      {kLineRinging, 0}, {kLineConnected, 0}, {kLineCallEnded, 0}};
  EXPECT_EQ(expected, seen_);
  EXPECT_EQ(0, far->Wait()) << far->Output();
}

TEST_F(TelephoneLineSipTest, RegistrationAnswersTheDigestChallenge) {
  struct Case {
    const char* what;
    std::string auth_user, password;
    TelephoneLine::Registration state;
    int status;
  };
  const Case cases[] = {
      {"the right password", "bw-auth", "s3cret",
       TelephoneLine::Registration::kRegistered, 200},
      {"a wrong password", "bw-auth", "guess",
       TelephoneLine::Registration::kFailed, 403},
      {"the user instead of the authentication user", "", "s3cret",
       TelephoneLine::Registration::kFailed, 403},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SippPeer::Options options;
    options.scenario = RegistrarScenario();
    auto registrar = SippPeer::Start(options);
    ASSERT_TRUE(registrar);
    SipAccount account;
    account.name = "PBX";
    account.registrar = registrar->HostPort();
    account.user = "station";
    account.auth_user = c.auth_user;
    account.password = c.password;
    account.local_port = 0;
    line_ = std::make_unique<TelephoneLine>(
        loop_, std::vector<SipAccount>{account}, DialingLocation{});
    ASSERT_TRUE(line_->Open(0, true));
    EXPECT_EQ(TelephoneLine::Registration::kPending,
              line_->RegistrationState());
    ASSERT_TRUE(WaitUntil([&] {
      return line_->RegistrationState() !=
             TelephoneLine::Registration::kPending;
    })) << registrar->Output();
    EXPECT_EQ(c.state, line_->RegistrationState());
    EXPECT_EQ(c.status, line_->RegistrationStatus());
    EXPECT_EQ(0, registrar->Wait()) << registrar->Output();
    line_.reset();
  }
}

TEST_F(TelephoneLineSipTest, ALocalPortInUseFailsTheLine) {
  // The test holds the port itself, so it is taken for certain.
  const int held = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(held, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  ASSERT_EQ(0,
            bind(held, reinterpret_cast<sockaddr*>(&address), sizeof address));
  socklen_t size = sizeof address;
  getsockname(held, reinterpret_cast<sockaddr*>(&address), &size);
  SipAccount account;
  account.name = "Taken";
  account.local_port = ntohs(address.sin_port);
  line_ = std::make_unique<TelephoneLine>(
      loop_, std::vector<SipAccount>{account}, DialingLocation{});
  ASSERT_TRUE(line_->Open(0, true));
  EXPECT_TRUE(
      WaitUntil([&] { return line_->LastResult() == kLineErrorStackFailed; }));
  EXPECT_EQ(0, line_->LocalPort());
  EXPECT_FALSE(line_->PlaceCall("echo@127.0.0.1:9"));
  close(held);
}

}  // namespace
}  // namespace bw
