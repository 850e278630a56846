#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "audio/OutputMixer.h"
#include "controller/AnnouncementSeam.h"
#include "controller/DtmfCommands.h"
#include "controller/PatchSeam.h"
#include "controller/SettingsOwner.h"
#include "events/CEvent.h"
#include "events/EventList.h"
#include "platform/ActivityLog.h"
#include "platform/MessageIds.h"
#include "platform/VirtualTimeLoop.h"
#include "platform/testing/LogRecorder.h"
#include "platform/testing/SettingsScratch.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/TimeZoneOverride.h"
#include "platform/wave/NullWaveOut.h"
#include "testing/FakeStationControls.h"

namespace bw {

namespace {

constexpr int kRate = 11025;
constexpr int kBlock = 2204;  // bytes of 100 ms at 11025 Hz

// The patch states the tests set.
constexpr int kPatchIdle = 0;
constexpr int kPatchReady = 1;
constexpr int kPatchRinging = 4;

class FakePatch final : public PatchSeam {
 public:
  int State() const override { return state; }
  void OpenPatch() override { calls.push_back("open"); }
  void ClosePatch() override { calls.push_back("close"); }
  void AnswerPatch() override { calls.push_back("answer"); }
  void DialPatch(const std::string& number) override {
    calls.push_back("dial " + number);
  }
  int state = kPatchIdle;
  std::vector<std::string> calls;
};

class CountingAnnouncements final : public AnnouncementSeam {
 public:
  void StopAnnouncement() override { ++stops; }
  int stops = 0;
};

StationSettings DefaultSettings(const SettingsScratch& scratch) {
  StationSettings s(scratch.MakeFolders());
  s.SetDefaults();
  s.RepeaterMode = 1;
  s.Simplex = 0;
  return s;
}

class DtmfCommandsTest : public ::testing::Test {
 protected:
  DtmfCommandsTest() {
    loop_.SetHandler([this](const Message& m) {
      if (m.id == MM_WOM_DONE) {
        mixer_.OnBufferDone(m.lparam);
      } else {
        posted_.push_back(m);
      }
    });
    mixer_.Open(0, kRate, 3);
  }

  // Keys `keys` on the radio, 100 ms apart, through the loop.
  void Key(const std::string& keys) {
    for (char c : keys) {
      loop_.Post(WM_DTMF_DIGIT, static_cast<unsigned char>(c), 0);
      loop_.RunFor(100);
    }
  }
  // What the controller does at a carrier drop.
  bool CarrierDrop() { return dtmf_.Dispatch(dtmf_.TakeDigits()); }
  void SetCode(const std::string& function, const std::string& code) {
    settings_.ChangeSettings(
        [&](StationSettings& s) { s.DTMF[function] = code; });
  }
  const StationSettings& Settings() const { return settings_.Settings(); }

  TimeZoneOverride utc_{"UTC0"};
  SettingsScratch scratch_;
  VirtualTimeLoop loop_;
  ActivityLog log_{loop_};
  LogRecorder logged_{log_};
  SettingsOwner settings_{DefaultSettings(scratch_)};
  std::vector<Message> posted_;
  OutputMixer mixer_{kTransmitMixer, false, loop_, log_,
                     [](int) { return std::make_unique<NullWaveOut>(); }};
  EventList events_{
      EventListOptions{"", false, [this] { return loop_.Now(); }}};
  FakeStationControls station_{loop_};
  CountingAnnouncements announcements_;
  FakePatch patch_;
  DtmfCommands dtmf_{{loop_, log_, settings_, events_, station_, announcements_,
                      patch_, mixer_}};
};

struct MatchCase {
  const char* what;
  std::vector<std::pair<const char*, const char*>> codes;
  const char* sequence;
  const char* names;
};

TEST_F(DtmfCommandsTest, MatchIsExactAndListsEveryFunctionOfTheCode) {
  const MatchCase cases[] = {
      {"the defaults give * to two functions",
       {},
       "*",
       "PatchOpen,PatchRevAnswer"},
      {"a code that is only a prefix does not match",
       {{"AnncEnable", "12"}},
       "123",
       ""},
      {"a longer code does not match", {{"AnncEnable", "123"}}, "12", ""},
      {"letters compare exactly", {{"AnncEnable", "A1"}}, "A1", "AnncEnable"},
      {"a stored ? is no wildcard", {{"AnncEnable", "1?"}}, "12", ""},
      {"a stored + is no tail", {{"AnncEnable", "1+"}}, "123", ""},
      {"an unassigned function never matches", {{"AnncEnable", ""}}, "", ""},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [function, code] : c.codes) SetCode(function, code);
    EXPECT_EQ(dtmf_.MatchDtmf(c.sequence), c.names);
    for (const auto& [function, code] : c.codes) SetCode(function, "");
  }
}

struct FunctionCase {
  const char* function;
  std::function<void(StationSettings&)> before;
  std::function<bool(const StationSettings&)> after;
  const char* confirmation;  // the signal asked for, or "" for none
  const char* station_call;  // also asked of the station, or ""
  const char* patch_call;    // asked of the patch, or ""
  bool logged;
};

TEST_F(DtmfCommandsTest, EachFunctionActsLogsAndConfirms) {
  using S = StationSettings;
  const char* up = "signal Command Received Up";
  const char* down = "signal Command Received Down";
  const FunctionCase cases[] = {
      {"PatchClose", nullptr, nullptr, down, "", "close", false},
      {"PatchFwdDisable", [](S& s) { s.APFwdEnabled = 1; },
       [](const S& s) { return s.APFwdEnabled == 0; }, down, "", "close", true},
      {"PatchFwdEnable", nullptr,
       [](const S& s) { return s.APFwdEnabled == 1; }, up, "", "", true},
      {"PatchRevDisable", [](S& s) { s.APRevEnabled = 1; },
       [](const S& s) { return s.APRevEnabled == 0; }, down, "", "close", true},
      {"PatchRevEnable", nullptr,
       [](const S& s) { return s.APRevEnabled == 1; }, up, "", "", true},
      {"AnncEnable", [](S& s) { s.AnncEnabled = 0; },
       [](const S& s) { return s.AnncEnabled == 1; }, up, "", "", true},
      {"AnncDisable", nullptr, [](const S& s) { return s.AnncEnabled == 0; },
       down, "", "", true},
      {"RepeaterEnable", nullptr, nullptr, up, "transmitter on", "", true},
      {"RepeaterDisable", nullptr, nullptr, down, "transmitter off", "", true},
      {"RXControlCD", [](S& s) { s.RXControlPin = 2; },
       [](const S& s) { return s.RXControlPin == 0; }, up, "", "", true},
      {"RXControlCTS", nullptr, [](const S& s) { return s.RXControlPin == 1; },
       up, "", "", true},
      {"RXControlDSR", nullptr, [](const S& s) { return s.RXControlPin == 2; },
       up, "", "", true},
      {"RecordStart", nullptr, nullptr, "", "recorder busy", "", true},
      {"RecordStop", nullptr, nullptr, "", "recorder free", "", true},
  };
  for (const FunctionCase& c : cases) {
    SCOPED_TRACE(c.function);
    StationSettings record = DefaultSettings(scratch_);
    if (c.before) c.before(record);
    record.APLogFolder = scratch_.Root();
    record.DTMF[c.function] = "7#";
    SettingsOwner owner{record};
    FakeStationControls station(loop_);
    FakePatch patch;
    LogRecorder logged(log_);
    DtmfCommands dtmf(
        {loop_, log_, owner, events_, station, announcements_, patch, mixer_});
    EXPECT_TRUE(dtmf.DispatchDtmf("7#"));
    if (c.after) {
      EXPECT_TRUE(c.after(owner.Settings()));
      EXPECT_TRUE(owner.Changed());
    }
    const bool confirms = *c.confirmation != 0;
    EXPECT_EQ(station.Count(c.confirmation), confirms ? 1 : 0);
    EXPECT_EQ(station.Count("CW R"), 0);  // the signal played
    if (*c.station_call) {
      EXPECT_EQ(station.Count(c.station_call), 1);
    }
    EXPECT_EQ(patch.calls, *c.patch_call
                               ? std::vector<std::string>{c.patch_call}
                               : std::vector<std::string>{});
    EXPECT_EQ(logged.Count(Severity::kInformation,
                           std::string("Received DTMF command: ") + c.function),
              c.logged ? 1 : 0);
    EXPECT_FALSE(logged.Has("Ignoring"));
    mixer_.StopRecording();
  }
}

TEST_F(DtmfCommandsTest, AnncDisableStopsTheRunningAnnouncementAndIsSaved) {
  SetCode("AnncDisable", "99");
  Key("99");
  EXPECT_TRUE(CarrierDrop());
  EXPECT_EQ(announcements_.stops, 1);
  EXPECT_EQ(Settings().AnncEnabled, 0);
  // The end of the run saves it like any other change.
  ASSERT_TRUE(settings_.SaveIfChanged(StationSettings::kPath).IsOk());
  StationSettings reloaded(scratch_.MakeFolders());
  ASSERT_TRUE(reloaded.LoadSettings(StationSettings::kPath));
  EXPECT_EQ(reloaded.AnncEnabled, 0);
}

struct ConfirmCase {
  const char* what;
  int repeater_mode;
  bool signal_plays;
  std::vector<std::string> sent;
};

TEST_F(DtmfCommandsTest, ConfirmationFallsBackToCwAndIsSilentInTheMachine) {
  const ConfirmCase cases[] = {
      {"the signal plays", 1, true, {"signal Command Received Up"}},
      {"no signal: CW R", 1, false, {"signal Command Received Up", "CW R"}},
      {"announcement machine: nothing", 0, false, {}},
  };
  for (const ConfirmCase& c : cases) {
    SCOPED_TRACE(c.what);
    settings_.ChangeSettings(
        [&](StationSettings& s) { s.RepeaterMode = c.repeater_mode; });
    station_.calls.clear();
    station_.signals_play = c.signal_plays;
    dtmf_.ConfirmCommand(true);
    std::vector<std::string> sent;
    for (const auto& call : station_.calls) sent.push_back(call.what);
    EXPECT_EQ(sent, c.sent);
  }
}

TEST_F(DtmfCommandsTest, DefaultCodesOpenDialAndCloseThePatch) {
  settings_.ChangeSettings([](StationSettings& s) { s.APFwdEnabled = 1; });
  Key("*");
  EXPECT_TRUE(CarrierDrop());
  EXPECT_EQ(patch_.calls, std::vector<std::string>{"open"});
  patch_.state = kPatchReady;  // the patch waits for the number
  Key("5551234");
  EXPECT_TRUE(CarrierDrop());
  Key("#");
  EXPECT_TRUE(CarrierDrop());
  EXPECT_EQ(patch_.calls,
            (std::vector<std::string>{"open", "dial 5551234", "close"}));
}

TEST_F(DtmfCommandsTest, StarWithNoPatchToOpenOrAnswerDoesNothingButCounts) {
  patch_.state = kPatchIdle;  // APFwdEnabled 0: no open; not ringing
  Key("*");
  EXPECT_TRUE(CarrierDrop());
  EXPECT_TRUE(patch_.calls.empty());
  EXPECT_TRUE(station_.calls.empty());  // no confirmation either
  patch_.state = kPatchRinging;
  settings_.ChangeSettings([](StationSettings& s) { s.APRevEnabled = 1; });
  Key("*");
  EXPECT_TRUE(CarrierDrop());
  EXPECT_EQ(patch_.calls, std::vector<std::string>{"answer"});
}

TEST_F(DtmfCommandsTest, EventTriggerGoesBeforeAFunctionWithTheSameCode) {
  auto event = std::make_unique<CEvent>();
  event->ApplyDefaults(loop_.Now());
  event->Name = "Net";
  event->DtmfTrigger = "123";
  const int row = events_.AddEvent(std::move(event));
  SetCode("AnncDisable", "123");
  Key("123");
  EXPECT_TRUE(CarrierDrop());
  loop_.Settle();
  EXPECT_EQ(Settings().AnncEnabled, 1);  // the function did not run
  std::vector<Message> commands;
  for (const Message& m : posted_) {
    if (m.id == WM_REMOTE_COMMAND) commands.push_back(m);
  }
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wparam, 104u);
  EXPECT_EQ(commands[0].lparam, row);
}

TEST_F(DtmfCommandsTest, TwoBurstsInOneTransmissionRunAsOneSequence) {
  SetCode("AnncDisable", "1234");
  Key("12");
  loop_.RunFor(8000);  // longer than DTMFGap: only a carrier drop ends it
  for (int i = 0; i < 80; ++i) dtmf_.CheckSequenceGap();
  Key("34");
  EXPECT_EQ(dtmf_.Digits(), "1234");
  EXPECT_TRUE(CarrierDrop());
  EXPECT_EQ(Settings().AnncEnabled, 0);
  EXPECT_EQ(dtmf_.Digits(), "");
}

struct GapCase {
  const char* what;
  int gap_ms;
  uint32_t quiet_ms;  // after the last key
  bool dispatched;
};

TEST_F(DtmfCommandsTest, AnnouncementMachineEndsASequenceAfterTheGap) {
  const GapCase cases[] = {
      {"not yet at the gap", 4000, 3900, false},
      {"past the gap", 4000, 4200, true},
      {"DTMFGap 0: only the carrier drop", 0, 60000, false},
  };
  for (const GapCase& c : cases) {
    SCOPED_TRACE(c.what);
    settings_.ChangeSettings([&](StationSettings& s) {
      s.RepeaterMode = 0;
      s.DTMFGap = c.gap_ms;
    });
    logged_.Clear();
    Key("42");
    for (uint32_t t = 0; t < c.quiet_ms; t += 100) {
      loop_.RunFor(100);
      dtmf_.CheckSequenceGap();
    }
    EXPECT_EQ(dtmf_.Digits().empty(), c.dispatched);
    EXPECT_EQ(logged_.Has("Ignoring unassigned DTMF sequence: 42"),
              c.dispatched);
    dtmf_.TakeDigits();
  }
}

TEST_F(DtmfCommandsTest, FirstKeyStartsARecordingThatLaterKeysDoNotExtend) {
  settings_.ChangeSettings([&](StationSettings& s) {
    s.DTMFRecordTime = 30;
    s.APLogFolder = scratch_.Root();
  });
  // 22:13:20 UTC on 14 November 2023.
  const std::string path = scratch_.Root() + "/rec_20231114221320.wav";
  Key("1");
  EXPECT_TRUE(station_.recorder_busy);
  loop_.RunFor(10000);
  Key("2");
  loop_.RunFor(10000);
  Key("3");
  loop_.RunFor(9500);  // 29.8 s after the first key
  EXPECT_TRUE(station_.recorder_busy);
  loop_.RunFor(500);  // 30.3 s
  EXPECT_FALSE(station_.recorder_busy);
  EXPECT_EQ(station_.Count("recorder busy"), 1);
  const std::string wav = TempFolder::Read(path);
  ASSERT_GE(wav.size(), 46u);
  uint32_t data_bytes = 0;
  std::memcpy(&data_bytes, wav.data() + 42, 4);
  EXPECT_EQ(wav.size(), 46u + data_bytes);
  // 30 s of the transmit mixer, give or take its queue of 3 blocks.
  EXPECT_NEAR(static_cast<double>(data_bytes), 300.0 * kBlock, 3.0 * kBlock);
}

TEST_F(DtmfCommandsTest, RecordStopEndsTheRecordingEarly) {
  settings_.ChangeSettings([&](StationSettings& s) {
    s.DTMFRecordTime = 30;
    s.APLogFolder = scratch_.Root();
    s.DTMF["RecordStop"] = "0";
  });
  Key("0");
  ASSERT_TRUE(station_.recorder_busy);
  loop_.RunFor(2000);
  EXPECT_TRUE(CarrierDrop());
  EXPECT_FALSE(station_.recorder_busy);
  loop_.RunFor(40000);  // timer 11 was killed: nothing more happens
  EXPECT_EQ(station_.Count("recorder free"), 1);
  EXPECT_TRUE(logged_.Has("Received DTMF command: RecordStop"));
}

TEST_F(DtmfCommandsTest, UnassignedSequenceIsNotDone) {
  Key("777");
  EXPECT_FALSE(CarrierDrop());
  EXPECT_TRUE(station_.calls.empty());
}

}  // namespace

}  // namespace bw
