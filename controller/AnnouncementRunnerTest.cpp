#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "audio/OutputMixer.h"
#include "audio/SoundFilePlayer.h"
#include "audio/testing/SoundFiles.h"
#include "controller/AnnouncementRunner.h"
#include "controller/StationSettings.h"
#include "events/CEvent.h"
#include "events/EventList.h"
#include "platform/ActivityLog.h"
#include "platform/VirtualTimeLoop.h"
#include "platform/testing/LogRecorder.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/TimeZoneOverride.h"
#include "platform/wave/NullWaveOut.h"
#include "speech/SpeechClient.h"
#include "testing/FakeStationControls.h"

// The build passes the speech library it made; without it, the loader's
// search.
#ifndef PARLERIN_LIBRARY_PATH
#define PARLERIN_LIBRARY_PATH "libparlerin.so"
#endif

namespace bw {

namespace {

constexpr int kRate = 11025;
constexpr std::time_t kStart = 1'700'000'000;  // the loop's clock: 22:13:20

// One stretch of an announcement file: `seconds` of a loud tone, or of
// silence (a natural pause).
struct Stretch {
  double seconds;
  bool loud;
};

// The settings of these tests: times off the 5 s grid of the checks, and
// short pauses.
StationSettings TestSettings() {
  StationSettings s;
  s.InactivityTime = 62;
  s.IgnoreTime = 15;
  s.AnnouncementBreakTimeMin = 10;
  s.AnnouncementBreakTimeMax = 20;
  s.AnnouncementPauseDuration = 5;
  return s;
}

// A station around the runner: a transmit mixer on a null device, the real
// announcement player, and the controller's part played by FakeStationControls.
struct TestStation {
  explicit TestStation(const StationSettings& s, std::time_t start = kStart)
      : settings(s), loop(start) {
    loop.SetHandler([this](const Message& m) {
      if (m.id == MM_WOM_DONE) mixer.OnBufferDone(m.lparam);
    });
    mixer.Open(0, kRate, 3);
    station.Attach(&runner);
    runner.Start();
  }
  TestStation(const TestStation&) = delete;
  TestStation& operator=(const TestStation&) = delete;
  ~TestStation() {
    player.Stop();
    speech.Stop();
    station.Attach(nullptr);
  }

  // A daily event whose next run is `due_s` seconds after the start.
  CEvent* AddEvent(const std::string& name, int due_s,
                   const std::string& source, int type = kRecordedVoice) {
    auto event = std::make_unique<CEvent>();
    event->ApplyDefaults(loop.Now());
    event->Name = name;
    event->EventType = type;
    event->Source = source;
    event->StartTime = static_cast<EventTime>(loop.Now() + due_s);
    return events.EventAt(events.AddEvent(std::move(event)));
  }
  // When the announcement first took channel 2 (-1: never).
  int64_t StartedAt() const { return station.FirstAt("busy 2 on"); }

  StationSettings settings;
  VirtualTimeLoop loop;
  ActivityLog log{loop};
  LogRecorder logged{log};
  OutputMixer mixer{kTransmitMixer, false, loop, log,
                    [](int) { return std::make_unique<NullWaveOut>(); }};
  EventList events{EventListOptions{"", false, [this] { return loop.Now(); }}};
  SoundFilePlayer player{loop, kRate};
  SpeechClient speech{loop, kRate, PARLERIN_LIBRARY_PATH};
  FakeStationControls station{loop};
  AnnouncementRunner runner{loop,   log,     settings,
                            events, station, {player, speech, mixer}};
};

class AnnouncementRunnerTest : public ::testing::Test {
 protected:
  // A sound file of the stretches, in the test's folder.
  std::string SoundFile(const std::string& name,
                        const std::vector<Stretch>& stretches) {
    std::vector<int16_t> samples;
    for (const Stretch& s : stretches) {
      const int n = static_cast<int>(s.seconds * kRate);
      for (int i = 0; i < n; ++i) {
        samples.push_back(
            s.loud ? static_cast<int16_t>(12000 * std::sin(i * 0.5)) : 0);
      }
    }
    const std::string path = files_.File(name);
    EXPECT_TRUE(WriteMonoWav(path, kRate, samples));
    return path;
  }

  TimeZoneOverride utc_{"UTC0"};
  TempFolder files_{"annc"};
};

struct QuietCase {
  const char* what;
  int due_s;
  std::vector<FakeStationControls::Carrier> carrier;
  int64_t starts_ms;
};

TEST_F(AnnouncementRunnerTest, DueEventWaitsForTheQuietRules) {
  const QuietCase cases[] = {
      {"start-up: nothing before the inactivity time", 10, {}, 65000},
      {"a 10 s transmission delays it to 5 s after its end",
       75,
       {{71000, 81000}},
       90000},
      {"a 20 s transmission restarts the whole wait",
       75,
       {{71000, 91000}},
       155000},
      {"a blip just after start-up holds it off 5 s",
       60,
       {{63000, 64000}},
       70000},
      {"a quiet channel runs it on time", 120, {}, 120000},
  };
  const std::string file = SoundFile("one.wav", {{2, true}});
  for (const QuietCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestStation s(TestSettings());
    s.station.carrier = c.carrier;
    s.AddEvent("ID", c.due_s, file);
    s.loop.RunFor(200000);
    EXPECT_EQ(s.StartedAt(), c.starts_ms);
    EXPECT_EQ(s.station.FirstAt("Active"), 100);  // busy from the start
    EXPECT_TRUE(
        s.logged.Has(Severity::kInformation, "Starting announcement \"ID\""));
    EXPECT_EQ(s.logged.Count(Severity::kInformation, "Announcement complete"),
              1);
  }
}

struct WaitCase {
  const char* what;
  int cancel_annc;
  int annc_enabled;
  std::vector<FakeStationControls::Carrier> carrier;
  int64_t starts_ms;    // -1: never
  int64_t waiting_ms;   // " (waiting)" shown from then (-1: never)
  const char* warning;  // the cancellation, or nullptr
  int64_t warned_ms;
};

TEST_F(AnnouncementRunnerTest, BusyChannelMakesTheEventWaitOrCancels) {
  const WaitCase cases[] = {
      {"cancelled once more than CancelTime late",
       1,
       1,
       {{70000, 900000}},
       -1,
       75000,
       "Canceled event \"News\" because it was delayed too long.",
       140000},
      {"without CancelAnnc it waits for the quiet",
       0,
       1,
       {{70000, 700000}},
       765000,
       75000,
       nullptr,
       -1},
      {"disabled announcements cancel it at once, busy or not",
       1,
       0,
       {{70000, 900000}},
       -1,
       -1,
       "Cancelled event \"News\" because announcements have been disabled.",
       75000},
      {"disabled announcements cancel it in a quiet channel",
       1,
       0,
       {},
       -1,
       -1,
       "Cancelled event \"News\" because announcements have been disabled.",
       75000},
  };
  const std::string file = SoundFile("news.wav", {{2, true}});
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.what);
    StationSettings settings = TestSettings();
    settings.CancelAnnc = c.cancel_annc;
    settings.CancelTime = 1;
    settings.AnncEnabled = c.annc_enabled;
    TestStation s(settings);
    s.station.carrier = c.carrier;
    CEvent* event = s.AddEvent("News", 75, file);
    std::string shown_at_80;
    s.loop.RunFor(80000);
    shown_at_80 = s.station.lines[0];
    s.loop.RunFor(820000);
    EXPECT_EQ(s.StartedAt(), c.starts_ms);
    EXPECT_EQ(shown_at_80, c.waiting_ms >= 0 ? "Next Event: News (waiting)"
                                             : "Next Event: News");
    if (c.warning) {
      ASSERT_EQ(s.logged.Count(Severity::kWarning, c.warning), 1);
      for (const LogEntry& e : s.logged.Entries()) {
        if (e.message == c.warning) {
          EXPECT_EQ(e.time, kStart + c.warned_ms / 1000);
        }
      }
      // Cancelled: its next run is tomorrow's.
      EXPECT_EQ(event->NextRun, kStart + 75 + 86400);
      EXPECT_EQ(event->LastRun, 0);
    } else {
      EXPECT_EQ(s.logged.Count(Severity::kWarning), 0);
    }
  }
}

TEST_F(AnnouncementRunnerTest, EventDueHoursAgoRunsOnceQuietUnlessCancelled) {
  // Start-up counts as busy, so with CancelAnnc an event missed while the
  // station was off is cancelled at the first check; without, it runs at
  // the first quiet check, however late.
  for (int cancel : {0, 1}) {
    SCOPED_TRACE(cancel ? "CancelAnnc 1" : "CancelAnnc 0");
    StationSettings settings = TestSettings();
    settings.CancelAnnc = cancel;
    TestStation s(settings);
    CEvent* event =
        s.AddEvent("Late", -600, SoundFile("late.wav", {{2, true}}));
    event->NextRun = kStart - 3 * 3600;  // the station was off meanwhile
    s.loop.RunFor(100000);
    if (cancel) {
      EXPECT_EQ(s.StartedAt(), -1);
      EXPECT_TRUE(s.logged.Has(Severity::kWarning, "delayed too long"));
      EXPECT_EQ(event->NextRun, kStart - 600 + 86400);
    } else {
      EXPECT_EQ(s.StartedAt(), 65000);
      EXPECT_EQ(event->LastRun, (kStart + 65) / 60 * 60);  // seconds 0
      EXPECT_EQ(s.logged.Count(Severity::kWarning), 0);
    }
  }
}

struct PauseCase {
  const char* what;
  int auto_pause;
  std::vector<Stretch> file;
  // Each pause's earliest and latest time after the start, in seconds (the
  // player marks a quiet second as it writes it, a little ahead of air).
  std::vector<std::pair<double, double>> pauses_s;
};

TEST_F(AnnouncementRunnerTest, LongAnnouncementsPauseAndResume) {
  const PauseCase cases[] = {
      {"no natural pause: paused at the maximum",
       1,
       {{30, true}},
       {{20, 20.1}}},
      {"a natural pause after the minimum",
       1,
       {{4, true}, {3, false}, {10, true}, {3, false}, {10, true}},
       {{15, 20}}},
      {"ending just before the maximum: no pause", 1, {{19.5, true}}, {}},
      {"AutoPause 0 never pauses", 0, {{30, true}}, {}},
      {"a pause that comes before the minimum is played through",
       1,
       {{4, true}, {3, false}, {12, true}},
       {}},
  };
  int n = 0;
  for (const PauseCase& c : cases) {
    SCOPED_TRACE(c.what);
    StationSettings settings = TestSettings();
    settings.AutoPause = c.auto_pause;
    TestStation s(settings);
    s.AddEvent("Bulletin", 120,
               SoundFile("b" + std::to_string(n++) + ".wav", c.file));
    s.loop.RunFor(200000);
    const int64_t start = s.StartedAt();
    ASSERT_EQ(start, 120000);
    std::vector<int64_t> pauses;
    for (const FakeStationControls::Call& call : s.station.calls) {
      if (call.what == "CW &") pauses.push_back(call.at_ms);
    }
    ASSERT_EQ(pauses.size(), c.pauses_s.size());
    for (size_t i = 0; i < pauses.size(); ++i) {
      EXPECT_GE(pauses[i] - start, c.pauses_s[i].first * 1000);
      EXPECT_LE(pauses[i] - start, c.pauses_s[i].second * 1000);
    }
    EXPECT_EQ(s.logged.Count(Severity::kInformation, "Pausing announcement"),
              static_cast<int>(c.pauses_s.size()));
    EXPECT_EQ(s.logged.Count(Severity::kInformation, "Resuming announcement"),
              static_cast<int>(c.pauses_s.size()));
    for (int64_t p : pauses) {
      const uint64_t paused = static_cast<uint64_t>(p);
      // The carrier drops for the pause and comes back after it.
      EXPECT_GE(s.station.FirstAt("busy 2 off", paused), 0);
      const int64_t back = s.station.FirstAt("busy 2 on", paused);
      EXPECT_GE(back - static_cast<int64_t>(paused), 5000);
      EXPECT_LT(back - static_cast<int64_t>(paused), 6000);
    }
    EXPECT_EQ(s.logged.Count(Severity::kInformation, "Announcement complete"),
              1);
    EXPECT_FALSE(s.runner.IsRunning());
    EXPECT_FALSE(s.station.keyed);
  }
}

TEST_F(AnnouncementRunnerTest, MaximumPauseComesWithinATickOfItsAge) {
  StationSettings settings = TestSettings();
  settings.AnnouncementBreakTimeMax = 7;
  settings.StandbySignal = 0;
  TestStation s(settings);
  s.AddEvent("Bulletin", 120, SoundFile("b.wav", {{12, true}}));
  s.loop.RunFor(150000);
  const int64_t paused = s.station.FirstAt("busy 2 off");
  EXPECT_GE(paused - s.StartedAt(), 7000);
  EXPECT_LE(paused - s.StartedAt(), 7100);
  EXPECT_EQ(s.station.FirstAt("CW &"), -1);  // no standby sign
}

TEST_F(AnnouncementRunnerTest, StopWhilePausedEndsTheAnnouncement) {
  StationSettings settings = TestSettings();
  settings.AnnouncementBreakTimeMax = 5;
  settings.AnnouncementPauseDuration = 10;
  TestStation s(settings);
  s.AddEvent("Bulletin", 120, SoundFile("b.wav", {{30, true}}));
  s.loop.RunFor(126000);
  ASSERT_TRUE(s.runner.IsPaused());
  s.runner.StopAnnouncement();
  s.loop.RunFor(30000);
  EXPECT_FALSE(s.runner.IsRunning());
  EXPECT_FALSE(s.station.busy[kAnncChannel]);
  EXPECT_FALSE(s.station.keyed);
  EXPECT_FALSE(s.logged.Has("Resuming announcement"));
  EXPECT_TRUE(s.logged.Has(Severity::kWarning, "Stopped announcement"));
  EXPECT_EQ(s.logged.Count(Severity::kInformation, "Announcement complete"), 1);
}

TEST_F(AnnouncementRunnerTest, RunningAnotherStopsTheFirstAndWaitsForItsEnd) {
  TestStation s(TestSettings());
  s.AddEvent("First", 120, SoundFile("first.wav", {{30, true}}));
  s.AddEvent("Second", 5000, SoundFile("second.wav", {{3, true}}));
  s.loop.RunFor(125000);
  ASSERT_TRUE(s.runner.IsRunning());
  s.runner.RunEventNamed("second");  // any letter case
  EXPECT_TRUE(s.runner.IsRunning());
  EXPECT_EQ(
      s.logged.Messages(),
      (std::vector<std::string>{"Starting announcement \"First\"",
                                "Stopping currently-running announcement",
                                "Stopped announcement", "Announcement complete",
                                "Starting announcement \"Second\""}));
  s.loop.RunFor(10000);
  EXPECT_FALSE(s.runner.IsRunning());
  EXPECT_NE(s.events.FindEventByName("Second")->LastRun, 0);
}

TEST_F(AnnouncementRunnerTest, StoppedAnnouncementWhoseEndNeverComesIsEnded) {
  TestStation s(TestSettings());
  s.AddEvent("First", 120, SoundFile("first.wav", {{30, true}}));
  s.AddEvent("Second", 5000, SoundFile("second.wav", {{3, true}}));
  s.loop.RunFor(125000);
  s.station.hang_ends = false;  // the channel's done report is lost
  const uint64_t asked = s.loop.Elapsed();
  s.runner.RunEventNamed("Second");
  EXPECT_GE(s.loop.Elapsed() - asked, AnnouncementRunner::kEndWaitMs);
  EXPECT_LE(s.loop.Elapsed() - asked, AnnouncementRunner::kEndWaitMs + 100);
  EXPECT_TRUE(
      s.logged.Has(Severity::kWarning, "did not end within 10 seconds"));
  EXPECT_TRUE(s.logged.Has("Starting announcement \"Second\""));
  EXPECT_TRUE(s.station.busy[kAnncChannel]);
}

TEST_F(AnnouncementRunnerTest, RunInsideAnotherWaitStartsAfterTheEnd) {
  TestStation s(TestSettings());
  s.AddEvent("First", 120, SoundFile("first.wav", {{30, true}}));
  s.AddEvent("Second", 5000, SoundFile("second.wav", {{3, true}}));
  s.loop.RunFor(125000);
  ASSERT_TRUE(s.runner.IsRunning());
  // As from a remote command handled during a key-up's settle.
  s.loop.PostCall([&] { s.runner.RunEventNamed("Second"); });
  ASSERT_TRUE(s.loop.Pump(300));
  EXPECT_TRUE(s.logged.Has("Stopped announcement"));
  EXPECT_FALSE(s.logged.Has("Starting announcement \"Second\""));
  s.loop.RunFor(6000);  // the end, then the next check
  const int64_t second = s.station.FirstAt("busy 2 on", 125300);
  ASSERT_GT(second, 125300);
  EXPECT_TRUE(s.logged.Has("Starting announcement \"Second\""));
  EXPECT_FALSE(s.logged.Has("did not end"));
  // The first one's end does not cut the second short.
  s.loop.RunFor(2500);
  EXPECT_TRUE(s.runner.IsRunning());
  s.loop.RunFor(5000);
  EXPECT_FALSE(s.runner.IsRunning());
  EXPECT_EQ(s.logged.Count(Severity::kInformation, "Announcement complete"), 2);
}

struct IdCase {
  const char* what;
  int id_after;
  int repeater_mode;
  int64_t last_id_before_end_s;  // -1: never identified
  bool identifies;
};

TEST_F(AnnouncementRunnerTest, IdentifiesAfterAnAnnouncementUnlessRecent) {
  const IdCase cases[] = {
      {"never identified: forced identification", 1, 0, -1, true},
      {"identified 10 s ago: none", 1, 0, 10, false},
      {"identified 40 s ago: forced identification", 1, 1, 40, true},
      {"IDAfterAnnounce 0: none", 0, 1, -1, false},
  };
  const std::string file = SoundFile("a.wav", {{3, true}});
  for (const IdCase& c : cases) {
    SCOPED_TRACE(c.what);
    StationSettings settings = TestSettings();
    settings.IDAfterAnnounce = c.id_after;
    settings.RepeaterMode = c.repeater_mode;
    settings.Simplex = 0;
    TestStation s(settings);
    s.AddEvent("A", 120, file);
    s.loop.RunFor(122000);
    ASSERT_TRUE(s.runner.IsRunning());
    if (c.last_id_before_end_s >= 0) {
      // The announcement ends about 4.5 s from here (3 s, the mixer's
      // queue, the 1.2 s hang).
      s.station.last_id = s.loop.Now() + 4 - c.last_id_before_end_s;
    }
    s.loop.RunFor(20000);
    ASSERT_FALSE(s.runner.IsRunning());
    EXPECT_EQ(s.station.Count("SendID 10"), c.identifies ? 1 : 0);
    EXPECT_EQ(s.station.Count("stop ID timer"), c.repeater_mode == 0 ? 1 : 0);
  }
}

TEST_F(AnnouncementRunnerTest, SourceThatCannotPlayFreesTheChannel) {
  TestStation s(TestSettings());
  CEvent* event = s.AddEvent("Gone", 120, files_.File("missing.wav"));
  s.loop.RunFor(125000);
  EXPECT_TRUE(s.logged.Has(Severity::kError,
                           "Cannot start announcement \"Gone\" because of a "
                           "problem loading or recognizing the source file."));
  EXPECT_FALSE(s.runner.IsRunning());
  EXPECT_FALSE(s.station.busy[kAnncChannel]);
  EXPECT_FALSE(s.station.keyed);
  EXPECT_NE(event->LastRun, 0);  // the run counts
  EXPECT_EQ(s.station.lines[0].rfind("Next Event: Gone", 0), 0u);  // tomorrow
}

TEST_F(AnnouncementRunnerTest, CwEventSendsItsTextFileAndPlaysNothing) {
  const std::string text = files_.File("cw.txt");
  TempFolder::Write(text, "  QST de\r\n\tN0CALL  \n");
  TestStation s(TestSettings());
  s.AddEvent("Beacon", 120, text, kCwAnnouncement);
  s.loop.RunFor(125000);
  EXPECT_EQ(s.station.Count("CW QST de N0CALL"), 1);
  EXPECT_FALSE(s.runner.IsRunning());
  EXPECT_EQ(s.StartedAt(), -1);
  EXPECT_TRUE(s.logged.Has("Starting announcement \"Beacon\""));
}

TEST_F(AnnouncementRunnerTest, RemoteRunIgnoresActivityAndUnknownRows) {
  StationSettings settings = TestSettings();
  settings.AnncEnabled = 0;
  TestStation s(settings);
  s.station.carrier = {{0, 1000000}};
  s.AddEvent("A", 5000, SoundFile("a.wav", {{3, true}}));
  s.loop.RunFor(1000);
  s.runner.RunEventAt(0);   // the "Add New Event" row
  s.runner.RunEventAt(99);  // no such row
  s.runner.RunEventNamed("nothing");
  EXPECT_EQ(s.StartedAt(), -1);
  s.runner.RunEventAt(1);
  EXPECT_TRUE(s.runner.IsRunning());
  EXPECT_EQ(s.runner.NextEventText().rfind("Next Event: A [", 0), 0u);
}

TEST_F(AnnouncementRunnerTest, DayChangeRewritesTheRunTimeTexts) {
  const std::time_t midnight = 1'700'006'400;  // 2023-11-15 00:00:00 UTC
  TestStation s(TestSettings(), midnight - 20);
  const int row = s.events.RowOf(s.AddEvent("Morning", 8 * 3600, "m.wav"));
  const std::string& text = s.events.Text(row, EventList::kNextRunColumn);
  EXPECT_NE(text.find("Tomorrow"), std::string::npos) << text;
  s.loop.RunFor(30000);
  EXPECT_NE(text.find("Today"), std::string::npos) << text;
}

TEST_F(AnnouncementRunnerTest, SpokenAnnouncementPausesAtASentence) {
  const std::string text = files_.File("net.txt");
  TempFolder::Write(text,
                    "The net starts at eight tonight on this repeater. Please "
                    "check in with your call sign and your location. Stations "
                    "with traffic are taken first. Seventy three.");
  StationSettings settings = TestSettings();
  settings.AnnouncementBreakTimeMin = 2;
  settings.AnnouncementBreakTimeMax = 60;
  TestStation s(settings);
  if (!s.speech.IsAvailable()) GTEST_SKIP() << "no speech library";
  s.AddEvent("Net", 120, text, kSynthesizedVoice);
  s.loop.RunFor(200000);
  const int64_t start = s.StartedAt();
  ASSERT_EQ(start, 120000);
  const int64_t paused = s.station.FirstAt("CW &");
  ASSERT_GT(paused, 0);
  // At the first sentence that begins 2 s or more into the speech.
  EXPECT_GE(paused - start, 2000);
  EXPECT_LT(paused - start, 8000);
  EXPECT_GE(s.logged.Count(Severity::kInformation, "Resuming announcement"), 1);
  EXPECT_EQ(s.logged.Count(Severity::kInformation, "Announcement complete"), 1);
  EXPECT_FALSE(s.station.keyed);
}

}  // namespace

}  // namespace bw
