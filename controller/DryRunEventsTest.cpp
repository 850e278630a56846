// The dry run of a whole station with scheduled events and touch-tone
// commands: the same station as on the air, against a recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "audio/WavFile.h"
#include "controller/DryRun.h"
#include "controller/StationSettings.h"
#include "events/CEvent.h"
#include "events/EventFile.h"
#include "platform/testing/SettingsScratch.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/TimeZoneOverride.h"

namespace bw {

namespace {

constexpr int kRate = 11025;
constexpr std::time_t kStart = 1'700'000'000;  // 22:13:20 UTC

// Builds a mono recording piece by piece.
class Recording {
 public:
  Recording& Silence(double seconds) {
    samples_.resize(samples_.size() + static_cast<size_t>(seconds * kRate));
    return *this;
  }
  Recording& Tone(double seconds, double hz, double amplitude = 8000) {
    const size_t n = static_cast<size_t>(seconds * kRate);
    for (size_t i = 0; i < n; ++i) {
      samples_.push_back(static_cast<int16_t>(
          amplitude * std::sin(2 * M_PI * hz * i / kRate)));
    }
    return *this;
  }
  // A touch-tone key of `seconds` (200 ms), then as long of the carrier's
  // own tone.
  Recording& Key(char key, double seconds = 0.2) {
    static const char* kKeys = "123A456B789C*0#D";
    const double rows[] = {697, 770, 852, 941};
    const double cols[] = {1209, 1336, 1477, 1633};
    const int k = static_cast<int>(std::string(kKeys).find(key));
    const size_t n = static_cast<size_t>(seconds * kRate);
    for (size_t i = 0; i < n; ++i) {
      const double t = static_cast<double>(i) / kRate;
      samples_.push_back(
          static_cast<int16_t>(7000 * std::sin(2 * M_PI * rows[k / 4] * t) +
                               7000 * std::sin(2 * M_PI * cols[k % 4] * t)));
    }
    return Tone(seconds, 300, 3000);
  }
  void Write(const std::string& path) const {
    ASSERT_TRUE(WriteWavFile(path, kRate, samples_).IsOk());
  }

 private:
  std::vector<int16_t> samples_;
};

class DryRunEventsTest : public ::testing::Test {
 protected:
  // A settings file of a plain repeater: VOX carrier, no courtesy tone, no
  // periodic identification, confirmations in CW ("R").
  std::string SettingsFile(const std::function<void(StationSettings&)>& more) {
    StationSettings s(scratch_.MakeFolders());
    s.SetDefaults();
    s.Callsign = "N0CALL";
    s.RepeaterMode = 1;
    s.Simplex = 0;
    s.IDInterval = 0;
    s.CourtesyTone = 0;
    s.TailTimer = 2;
    s.Signals["Command Received Up"] = "";
    s.Signals["Command Received Down"] = "";
    if (more) more(s);
    EXPECT_TRUE(s.SaveSettings(StationSettings::kPath));
    return scratch_.SettingsFile();
  }
  DryRunOptions Options(const std::string& settings) {
    DryRunOptions options;
    options.receiver_path = work_.File("rx.wav");
    options.settings_path = settings;
    options.start_clock = kStart;
    options.out_dir = work_.File("out");
    TempFolder::Write(options.out_dir + "/.keep", "");
    return options;
  }
  std::string Out(const std::string& name) {
    return TempFolder::Read(work_.File("out/" + name));
  }
  // The station times (s) of the lines of ptt.txt that end in `what`.
  std::vector<double> Ptt(const std::string& what) {
    std::vector<double> times;
    std::istringstream lines(Out("ptt.txt"));
    for (std::string line; std::getline(lines, line);) {
      const size_t tab = line.find('\t');
      if (tab != std::string::npos && line.substr(tab + 1) == what)
        times.push_back(std::stod(line.substr(0, tab)));
    }
    return times;
  }
  // The station time (s) of the first log line holding `text`; -1: none.
  double Logged(const std::string& text) {
    std::istringstream lines(Out("log.txt"));
    for (std::string line; std::getline(lines, line);) {
      if (line.find(text) != std::string::npos) return std::stod(line);
    }
    return -1;
  }
  // The transmitted samples from `from_s` to `to_s` of station time.
  std::vector<int16_t> Sent(double from_s, double to_s) {
    Result<WavContents> wav = ReadWavFile(work_.File("out/transmitter.wav"));
    EXPECT_TRUE(wav.IsOk());
    if (!wav.IsOk()) return {};
    const std::vector<int16_t>& all = wav->samples;
    const size_t a = std::min(all.size(), static_cast<size_t>(from_s * kRate));
    const size_t b = std::min(all.size(), static_cast<size_t>(to_s * kRate));
    return {all.begin() + a, all.begin() + std::max(a, b)};
  }
  // The amplitude of the `hz` component of `s` (Goertzel): a steady tone
  // of amplitude A gives about A, a tone sounding half the time A / 2.
  static double ToneAmplitude(const std::vector<int16_t>& s, double hz) {
    const double w = 2 * M_PI * hz / kRate;
    double s1 = 0, s2 = 0;
    for (int16_t v : s) {
      const double s0 = v + 2 * std::cos(w) * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
    return s.empty() ? 0.0 : 2 * std::sqrt(std::max(power, 0.0)) / s.size();
  }
  // The pitch of what sounds in `s`, from its sign changes.
  static double PitchHz(const std::vector<int16_t>& s) {
    int crossings = 0, sounding = 0;
    for (size_t i = 1; i < s.size(); ++i) {
      if (s[i] == 0 && s[i - 1] == 0) continue;
      ++sounding;
      if ((s[i - 1] < 0) != (s[i] < 0)) ++crossings;
    }
    return sounding == 0 ? 0.0 : crossings / 2.0 * kRate / sounding;
  }

  TimeZoneOverride utc_{"UTC0"};
  SettingsScratch scratch_;
  TempFolder work_{"dryrun-events"};
};

TEST_F(DryRunEventsTest, KeyedSequenceDisablesTheTransmitter) {
  // 2-6 s: a transmission keying "5#" (AnncDisable, confirmed with a CW
  // "R"); 12-16 s: one keying "0#" (RepeaterDisable); 25-30 s: not repeated.
  Recording rx;
  rx.Silence(2).Tone(1, 300, 3000).Key('5').Key('#').Tone(2, 300, 3000);
  rx.Silence(6).Tone(1, 300, 3000).Key('0').Key('#').Tone(2, 300, 3000);
  rx.Silence(9).Tone(5, 300, 3000).Silence(5);
  rx.Write(work_.File("rx.wav"));
  DryRunOptions options = Options(SettingsFile([](StationSettings& s) {
    s.DTMF["AnncDisable"] = "5#";
    s.DTMF["RepeaterDisable"] = "0#";
  }));
  options.seconds = 40;
  ASSERT_TRUE(RunDryRun(options).IsOk());

  const double first = Logged("Received DTMF command: AnncDisable");
  const double second = Logged("Received DTMF command: RepeaterDisable");
  EXPECT_NEAR(first, 6, 0.5);  // at the carrier drop
  EXPECT_NEAR(second, 16, 0.5);
  EXPECT_GE(Logged("Transmitter disabled"), second);
  // The "R" of the first command, at the CW pitch, in the tail.
  EXPECT_GT(ToneAmplitude(Sent(first, first + 2), 1000), 500);
  EXPECT_LT(ToneAmplitude(Sent(first - 2, first), 1000), 100);
  // Two transmissions repeated, the third not.
  const std::vector<double> keys = Ptt("key");
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_NEAR(keys[0], 2, 0.5);
  EXPECT_NEAR(keys[1], 12, 0.5);
  for (int16_t v : Sent(24, 40)) ASSERT_EQ(v, 0);
  // Both changes are in the settings as saved at the end.
  const std::string saved = Out("settings.conf");
  EXPECT_NE(saved.find("AnncEnabled"), std::string::npos);
}

// DTMFDecoder chooses the receiver's decoder: keys of 60 ms, as radios
// send stored sequences, are heard by the second decoder (the default) and
// are too short for the first.
TEST_F(DryRunEventsTest, TheSettingChoosesTheReceiversDecoder) {
  Recording rx;
  rx.Silence(2).Tone(1, 300, 3000).Key('5', 0.06).Key('#', 0.06);
  rx.Tone(2, 300, 3000).Silence(5);
  rx.Write(work_.File("rx.wav"));
  for (const int decoder : {0, 1}) {
    SCOPED_TRACE(decoder);
    DryRunOptions options = Options(SettingsFile([decoder](StationSettings& s) {
      s.DTMF["AnncDisable"] = "5#";
      s.DTMFDecoder = decoder;
    }));
    options.seconds = 12;
    ASSERT_TRUE(RunDryRun(options).IsOk());
    const double heard = Logged("Received DTMF command: AnncDisable");
    if (decoder == 1) {
      EXPECT_NEAR(heard, 5.2, 0.5);  // at the carrier drop
    } else {
      EXPECT_LT(heard, 0);
    }
  }
}

TEST_F(DryRunEventsTest, EventPlaysInAQuietChannelAndWaitsForATransmission) {
  const std::string net = work_.File("net.wav");
  const std::string quiet = work_.File("quiet.wav");
  Recording().Tone(2, 700).Write(net);
  Recording().Tone(2, 450).Write(quiet);
  // Due at 60 s, during a 25 s transmission (50-75 s): it starts once the
  // channel has been quiet for 10 s (85 s). Due at 150 s in a quiet
  // channel: on time.
  std::vector<std::unique_ptr<CEvent>> events;
  for (auto [name, source, due] :
       {std::tuple{"Net", net, 60}, std::tuple{"Quiet", quiet, 150}}) {
    events.push_back(std::make_unique<CEvent>());
    events.back()->ApplyDefaults(kStart);
    events.back()->Name = name;
    events.back()->Source = source;
    events.back()->StartTime = static_cast<EventTime>(kStart + due);
  }
  TempFolder::Write(work_.File("Events.dat"),
                    SerializeEventFile({events[0].get(), events[1].get()}));
  Recording rx;
  rx.Silence(50).Tone(25, 300, 3000).Silence(5);
  rx.Write(work_.File("rx.wav"));
  DryRunOptions options = Options(SettingsFile([](StationSettings& s) {
    s.InactivityTime = 10;
    s.IDAfterAnnounce = 0;
  }));
  options.events_path = work_.File("Events.dat");
  options.seconds = 180;
  ASSERT_TRUE(RunDryRun(options).IsOk());

  const double net_at = Logged("Starting announcement \"Net\"");
  EXPECT_GE(net_at, 85);
  EXPECT_LE(net_at, 91);  // the next check after 85 s
  EXPECT_NEAR(PitchHz(Sent(net_at + 0.5, net_at + 2)), 700, 30);
  const double quiet_at = Logged("Starting announcement \"Quiet\"");
  EXPECT_NEAR(quiet_at, 150, 5);
  EXPECT_NEAR(PitchHz(Sent(quiet_at + 0.5, quiet_at + 2)), 450, 30);
  EXPECT_GE(Logged("Announcement complete"), net_at + 2);
  // The runs are in the event file as saved at the end.
  Result<EventFileContents> saved = ReadEventFile(work_.File("out/Events.dat"));
  ASSERT_TRUE(saved.IsOk());
  ASSERT_EQ(saved->events.size(), 2u);
  EXPECT_NE(saved->events[0]->LastRun, 0);
  EXPECT_NE(saved->events[1]->LastRun, 0);
}

TEST_F(DryRunEventsTest, LongAnnouncementPausesAndIdentifiesAfterwards) {
  const std::string talk = work_.File("talk.wav");
  Recording().Tone(15, 700).Write(talk);  // one pause, at 10 s
  auto event = std::make_unique<CEvent>();
  event->ApplyDefaults(kStart);
  event->Name = "Talk";
  event->Source = talk;
  event->StartTime = static_cast<EventTime>(kStart + 30);
  TempFolder::Write(work_.File("Events.dat"),
                    SerializeEventFile({event.get()}));
  Recording().Silence(90).Write(work_.File("rx.wav"));
  DryRunOptions options = Options(SettingsFile([](StationSettings& s) {
    s.InactivityTime = 10;
    s.AnnouncementBreakTimeMin = 5;
    s.AnnouncementBreakTimeMax = 10;
    s.AnnouncementPauseDuration = 5;
    s.IDAfterAnnounce = 1;
  }));
  options.events_path = work_.File("Events.dat");
  options.seconds = 90;
  ASSERT_TRUE(RunDryRun(options).IsOk());

  const double start = Logged("Starting announcement \"Talk\"");
  const double paused = Logged("Pausing announcement");
  const double resumed = Logged("Resuming announcement");
  EXPECT_NEAR(start, 30, 1);
  EXPECT_NEAR(paused - start, 10, 0.2);  // no natural pause in a steady tone
  EXPECT_NEAR(resumed - paused, 5, 0.2);
  // The carrier drops for the pause (after the standby "&") and comes back.
  const std::vector<double> keys = Ptt("key");
  const std::vector<double> unkeys = Ptt("unkey");
  ASSERT_EQ(keys.size(), 2u);
  ASSERT_EQ(unkeys.size(), 2u);
  EXPECT_GT(unkeys[0], paused);
  EXPECT_LT(unkeys[0], resumed);
  EXPECT_NEAR(keys[1], resumed, 0.5);
  // The standby "&" at the CW pitch, mixed with what the channel still
  // held of the announcement when it paused.
  EXPECT_GT(ToneAmplitude(Sent(paused, paused + 1.5), 1000), 1000);
  EXPECT_LT(ToneAmplitude(Sent(paused - 2, paused - 0.5), 1000), 100);
  // The rest is sent, then the identification in CW.
  const double complete = Logged("Announcement complete");
  EXPECT_GT(complete, resumed + 5);
  EXPECT_NEAR(PitchHz(Sent(resumed + 0.5, resumed + 4.5)), 700, 30);
  EXPECT_GT(ToneAmplitude(Sent(complete, complete + 2), 1000), 1000);
  EXPECT_GT(unkeys[1], complete + 2);
}

}  // namespace

}  // namespace bw
