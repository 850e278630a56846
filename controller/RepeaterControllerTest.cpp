// The controller as the loop and the web server reach it: remote commands,
// the status snapshot, the mixers' channel reports, half-duplex switching,
// and the messages it gives back when it goes.
#include <gtest/gtest.h>

#include "controller/ControllerTimers.h"
#include "controller/testing/RepeaterFixture.h"

namespace bw {
namespace {

class RepeaterControllerTest : public RepeaterFixture {
 protected:
  // Sends a remote command as the web server does, from a thread of its own.
  void Remote(int code, int value, const std::string* text) {
    std::jthread server = loop_.StartThread([&](std::stop_token) {
      if (text != nullptr) {
        loop_.SendPayload(WM_REMOTE_COMMAND, code, value, *text);
      } else {
        loop_.Send(WM_REMOTE_COMMAND, code, value);
      }
    });
    loop_.Settle();
    server.join();
  }
};

struct RemoteCase {
  const char* what;
  int code;
  int value;
  const char* text;
  bool transmitter_enabled;
  int annc_enabled, fwd_enabled, rev_enabled;
  bool settings_changed;
  std::vector<std::string> annc_calls;
  std::vector<std::string> patch_calls;
};

TEST_F(RepeaterControllerTest, RemoteCommandsFollowTheirTable) {
  const RemoteCase cases[] = {
      {"100 off", 100, 0, nullptr, false, 1, 1, 1, false, {}, {}},
      {"100 on", 100, 1, nullptr, true, 1, 1, 1, false, {}, {}},
      {"101 off closes the patch",
       101,
       0,
       nullptr,
       true,
       1,
       0,
       1,
       true,
       {},
       {"close"}},
      {"102 on", 102, 1, nullptr, true, 1, 1, 1, true, {}, {}},
      {"102 off closes the patch",
       102,
       0,
       nullptr,
       true,
       1,
       1,
       0,
       true,
       {},
       {"close"}},
      {"103 off stops the announcement",
       103,
       0,
       nullptr,
       true,
       0,
       1,
       1,
       true,
       {"stop"},
       {}},
      {"103 on", 103, 1, nullptr, true, 1, 1, 1, true, {}, {}},
      {"104 runs an event by its place",
       104,
       3,
       nullptr,
       true,
       1,
       1,
       1,
       false,
       {"run 3"},
       {}},
      {"105 runs an event by name",
       105,
       0,
       "Net Reminder",
       true,
       1,
       1,
       1,
       false,
       {"run \"Net Reminder\""},
       {}},
      {"106 stops the announcement",
       106,
       0,
       nullptr,
       true,
       1,
       1,
       1,
       false,
       {"stop"},
       {}},
      {"unknown code", 99, 1, nullptr, true, 1, 1, 1, false, {}, {}},
  };
  for (const RemoteCase& c : cases) {
    SCOPED_TRACE(c.what);
    Remake([](StationSettings& s) {
      s.AnncEnabled = 1;
      s.APFwdEnabled = 1;
      s.APRevEnabled = 1;
    });
    if (c.code == 100 && c.value == 1) ctl_->SetTransmitterEnabled(false);
    const std::string text = c.text ? c.text : "";
    Remote(c.code, c.value, c.text ? &text : nullptr);
    EXPECT_EQ(St().transmitter_enabled, c.transmitter_enabled);
    EXPECT_EQ(ctl_->Settings().AnncEnabled, c.annc_enabled);
    EXPECT_EQ(ctl_->Settings().APFwdEnabled, c.fwd_enabled);
    EXPECT_EQ(ctl_->Settings().APRevEnabled, c.rev_enabled);
    EXPECT_EQ(settings_->Changed(), c.settings_changed);
    EXPECT_EQ(annc_.calls, c.annc_calls);
    EXPECT_EQ(patch_.calls, c.patch_calls);
  }
}

TEST_F(RepeaterControllerTest, RemoteCwSendsItsTextOrVvv) {
  const struct {
    const char* text;  // nullptr: none
    const char* sent;
  } cases[] = {{nullptr, "VVV"}, {"", "VVV"}, {"CQ", "CQ"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sent);
    Remake();
    const std::string text = c.text ? c.text : "";
    Remote(107, 0, c.text ? &text : nullptr);
    EXPECT_TRUE(St().keyed);
    loop_.RunFor(8000);
    const std::vector<int16_t> expected = cw_.Render(c.sent);
    EXPECT_EQ(CountNonZero(Played()), CountNonZero(expected));
  }
}

TEST_F(RepeaterControllerTest, StatusSnapshotForTheWebServer) {
  Make([](StationSettings& s) {
    s.AnncEnabled = 1;
    s.APFwdEnabled = 0;
    s.APRevEnabled = 1;
    s.IDInterval = 10;
  });
  annc_.names = {"Net", "Weather"};
  annc_.next = "Next Event: Net [8:00 PM Today]";
  loop_.RunFor(5000);
  Hear(5000, 300);
  patch_.state = 2;
  StationStatus status;
  std::jthread server = loop_.StartThread([&](std::stop_token) {
    loop_.SendPayload(WM_STATUS_QUERY, 0, 0, status);
  });
  loop_.Settle();
  server.join();
  EXPECT_EQ(status.last_transmission, loop_.Now() - 0);
  EXPECT_EQ(status.last_transmission, 1'700'000'005);
  EXPECT_EQ(status.last_identification, 1'700'000'005);
  EXPECT_EQ(status.event_names, annc_.names);
  EXPECT_EQ(status.next_event_text, annc_.next);
  EXPECT_EQ(status.patch_state, 2);
  EXPECT_EQ(status.patch_state_text, "Connecting");
  EXPECT_TRUE(status.transmitter_enabled);
  EXPECT_TRUE(status.announcements_enabled);
  EXPECT_FALSE(status.forward_patch_enabled);
  EXPECT_TRUE(status.reverse_patch_enabled);
  EXPECT_EQ(status.callsign, "N0CALL");
  EXPECT_EQ(status.mode_text, "Repeater");
  EXPECT_TRUE(status.transmitter_keyed);
  EXPECT_TRUE(status.carrier_present);
}

TEST_F(RepeaterControllerTest, StatusOfAStationThatNeverSent) {
  Make();
  StationStatus status;
  ctl_->FillStatus(status);
  EXPECT_EQ(status.last_transmission, 0);
  EXPECT_EQ(status.last_identification, 0);
  EXPECT_EQ(status.patch_state_text, "Idle");
  EXPECT_FALSE(status.transmitter_keyed);
}

struct DoneCase {
  const char* what;
  uintptr_t channel;
  intptr_t mixer;
  bool releases;
};

TEST_F(RepeaterControllerTest, OnlyTheTransmitMixersChannelsStartAHang) {
  const DoneCase cases[] = {
      {"its own channel", kAnncChannel, kTransmitMixer, true},
      {"the mixer shut down", 6, kTransmitMixer, false},
      {"out of range", 77, kTransmitMixer, false},
      {"the telephone mixer", kAnncChannel, kTelephoneMixer, false},
  };
  for (const DoneCase& c : cases) {
    SCOPED_TRACE(c.what);
    Remake();
    ctl_->SetChannelBusy(kAnncChannel, true);
    ctl_->UpdateTransmitter();
    loop_.Post(WM_CHANNEL_DONE, c.channel, c.mixer);
    loop_.RunFor(1100);
    EXPECT_TRUE(St().keyed);  // the hang is 1.2 s
    loop_.RunFor(200);
    EXPECT_EQ(!St().keyed, c.releases);
    EXPECT_EQ(!St().channel_busy[kAnncChannel], c.releases);
  }
}

TEST_F(RepeaterControllerTest, EndOfChannelTwoEndsARunningAnnouncement) {
  Make();
  annc_.running = true;
  ctl_->SetChannelBusy(kAnncChannel, true);
  ctl_->UpdateTransmitter();
  loop_.Post(WM_CHANNEL_DONE, kAnncChannel, kTransmitMixer);
  loop_.RunFor(1300);
  EXPECT_EQ(annc_.calls, (std::vector<std::string>{"ended"}));
  annc_.calls.clear();
  annc_.running = false;
  ctl_->SetChannelBusy(kCwChannel, true);
  loop_.Post(WM_CHANNEL_DONE, kCwChannel, kTransmitMixer);
  loop_.RunFor(1300);
  EXPECT_TRUE(annc_.calls.empty());
}

TEST_F(RepeaterControllerTest, BusyAgainBeforeTheHangEndsKeepsTheChannel) {
  Make();
  ctl_->SetChannelBusy(kCwChannel, true);
  ctl_->UpdateTransmitter();
  loop_.Post(WM_CHANNEL_DONE, kCwChannel, kTransmitMixer);
  loop_.RunFor(600);
  ctl_->SetChannelBusy(kCwChannel, true);  // a new output: its hang is gone
  loop_.RunFor(2000);
  EXPECT_TRUE(St().channel_busy[kCwChannel]);
  EXPECT_TRUE(St().keyed);
}

class RecordingSwitch final : public HalfDuplexSwitch {
 public:
  explicit RecordingSwitch(const FakePtt& ptt) : ptt_(ptt) {}
  void ToTransmit() override {
    calls.push_back(ptt_.keyed ? "transmit while keyed" : "transmit");
  }
  void ToReceive() override {
    calls.push_back(ptt_.keyed ? "receive while keyed" : "receive");
  }
  std::vector<std::string> calls;

 private:
  const FakePtt& ptt_;
};

TEST_F(RepeaterControllerTest, HalfDuplexDeviceSwitchesAroundEachTransmission) {
  const struct {
    const char* what;
    bool half_duplex, usable;
    bool switched;
  } cases[] = {{"half-duplex", true, true, true},
               {"full duplex", false, true, false},
               {"no usable sound", true, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Remake([](StationSettings& s) { s.TailTimer = 1; });
    RecordingSwitch device(ptt_);
    ctl_->SetHalfDuplex(&device, c.half_duplex, c.usable);
    Hear(5000, 500);
    Quiet(2000);
    EXPECT_FALSE(St().keyed);
    // Opened before the key-up, closed after the unkey; repeated calls are
    // the device's to ignore.
    if (c.switched) {
      ASSERT_FALSE(device.calls.empty());
      EXPECT_EQ(device.calls.front(), "transmit");
      EXPECT_EQ(device.calls.back(), "receive");
      for (const std::string& call : device.calls)
        EXPECT_EQ(call.find("while keyed"), std::string::npos);
    } else {
      EXPECT_TRUE(device.calls.empty());
    }
    ctl_->SetHalfDuplex(nullptr, false, true);
  }
}

TEST_F(RepeaterControllerTest, ConnectingPatchNeitherKeysNorUnkeys) {
  Make();
  patch_.state = 2;
  ctl_->UpdateTransmitter();
  EXPECT_FALSE(St().keyed);
  patch_.state = 1;
  ctl_->UpdateTransmitter();
  EXPECT_TRUE(St().keyed);
  patch_.state = 2;
  ctl_->UpdateTransmitter();
  EXPECT_TRUE(St().keyed);
  patch_.state = 0;
  ctl_->UpdateTransmitter();
  EXPECT_FALSE(St().keyed);
}

TEST_F(RepeaterControllerTest, GoneControllerGivesItsMessagesAndTimersBack) {
  Make();
  ctl_->SendCW("E");
  ctl_.reset();
  messages_.clear();
  loop_.Post(WM_CHANNEL_DONE, kCwChannel, kTransmitMixer);
  loop_.RunFor(3000);
  int done = 0, timers = 0;
  for (const Message& m : messages_) {
    done += m.id == WM_CHANNEL_DONE && m.wparam == kCwChannel;
    timers += m.id == WM_TIMER;
  }
  EXPECT_GE(done, 1);    // the mixer's reports reach the fallback
  EXPECT_EQ(timers, 0);  // its timers died with it
}

}  // namespace
}  // namespace bw
