// What the controller sends: the identification rule, CW, the voice
// identification, test tones and files, and named signals.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/testing/SoundFiles.h"
#include "controller/ControllerTimers.h"
#include "controller/testing/RepeaterFixture.h"

namespace bw {
namespace {

constexpr uint64_t kMinute = 60'000;

class RepeaterOutputsTest : public RepeaterFixture {
 protected:
  void MakeWithId(int minutes,
                  const std::function<void(StationSettings&)>& more = {}) {
    Make([&](StationSettings& s) {
      s.IDInterval = minutes;
      if (more) more(s);
    });
  }
  // A short transmission: 1 s of carrier, then the tail to its end.
  void Transmission() {
    Hear(5000, 1000);
    Quiet(7000);
  }
  static int NonZero(const std::vector<int16_t>& s) {
    return static_cast<int>(s.size() - std::count(s.begin(), s.end(), 0));
  }
  // A sine file of `pitch` Hz, `ms` long, at the station's rate.
  static void WriteTone(const std::string& path, int pitch, int ms) {
    std::vector<int16_t> s(static_cast<size_t>(kRate) * ms / 1000);
    for (size_t i = 0; i < s.size(); ++i)
      s[i] =
          static_cast<int16_t>(8000 * std::sin(2 * M_PI * pitch * i / kRate));
    ASSERT_TRUE(WriteMonoWav(path, kRate, s));
  }
};

TEST_F(RepeaterOutputsTest, FirstKeyUpAfterAQuietHourIdentifies) {
  MakeWithId(10);
  loop_.RunFor(60 * kMinute);
  EXPECT_TRUE(view_.ids.empty());  // nothing happened: nothing to identify
  Hear(5000, 200);
  ASSERT_EQ(view_.ids.size(), 1u);
  EXPECT_EQ(St().last_id, St().last_key_up);
  EXPECT_TRUE(St().channel_busy[kCwChannel]);
  EXPECT_FALSE(St().activity_since_id);
}

TEST_F(RepeaterOutputsTest, IdentificationWaitsForTheTransmitterToSettle) {
  auto first_sound_ms = [](const std::vector<int16_t>& s) {
    const auto it =
        std::find_if(s.begin(), s.end(), [](int16_t v) { return v != 0; });
    return static_cast<int>((it - s.begin()) * 1000 / kRate);
  };
  MakeWithId(10, [](StationSettings& s) { s.RXControl = 1; });
  PortStatus(1, 0x80);  // key-up at 0 ms, then the identification
  ASSERT_EQ(ptt_.changes.front(), (PttChange{0, true}));
  loop_.RunFor(8000);
  const int id_ms =
      first_sound_ms(Played()) - first_sound_ms(cw_.Render(" N0CALL"));
  // The mixer's own delay, from CW sent while already keyed (no settle).
  const uint64_t t0 = Now();
  ctl_->SendCW("E");
  loop_.RunFor(2000);
  const int latency_ms = first_sound_ms(PlayedBetween(t0, Now()));
  // One block's slack: the mixer works in 100 ms blocks.
  EXPECT_GE(id_ms, 300 + latency_ms - 100);
  EXPECT_LE(id_ms, 300 + latency_ms + 100);
}

TEST_F(RepeaterOutputsTest, OneIdentificationPerIntervalThenTimerTwoIfActive) {
  MakeWithId(10);
  Transmission();  // identified at its key-up (0 ms)
  loop_.RunFor(3 * kMinute);
  Transmission();  // within the interval: no second identification
  ASSERT_EQ(view_.ids.size(), 1u);
  // Timer 2 finds the second transmission's activity and keys up itself.
  loop_.RunFor(10 * kMinute - Now() + 200);
  EXPECT_EQ(view_.ids.size(), 2u);
  EXPECT_TRUE(St().keyed);
  // Nothing since: the next run of timer 2 finds nothing and stops.
  loop_.RunFor(30 * kMinute);
  EXPECT_EQ(view_.ids.size(), 2u);
  EXPECT_FALSE(St().keyed);
  // The next key-up starts the cycle again.
  Transmission();
  EXPECT_EQ(view_.ids.size(), 3u);
}

TEST_F(RepeaterOutputsTest, NoAutomaticIdentificationWithIdIntervalZero) {
  MakeWithId(0);
  Transmission();
  loop_.RunFor(30 * kMinute);
  Transmission();
  EXPECT_TRUE(view_.ids.empty());
  ctl_->SendID(/*force=*/true, /*allow_voice=*/false);  // announcements do
  EXPECT_EQ(view_.ids.size(), 1u);
  EXPECT_TRUE(St().channel_busy[kCwChannel]);
}

TEST_F(RepeaterOutputsTest, DisabledTransmitterNeverKeysButOutputsStillRun) {
  MakeWithId(10);
  ctl_->SetTransmitterEnabled(false);
  EXPECT_TRUE(kept_log_.Has(Severity::kWarning, "Transmitter disabled"));
  Transmission();
  EXPECT_TRUE(view_.ids.empty());  // no key-up, no identification
  const uint64_t start = Now();
  ctl_->PlayTestTone(700, 500);
  EXPECT_TRUE(St().channel_busy[kToneChannel]);
  // An output does identify when one is due, key-up or not.
  EXPECT_EQ(view_.ids.size(), 1u);
  loop_.RunFor(8000);
  EXPECT_GT(CountNonZero(PlayedBetween(start, Now())), kRate / 2);
  EXPECT_FALSE(St().channel_busy[kToneChannel]);  // drained, hang over
  EXPECT_TRUE(ptt_.changes.empty());
  ctl_->SetTransmitterEnabled(true);
  EXPECT_TRUE(kept_log_.Has(Severity::kInformation, "Transmitter enabled"));
  Hear(5000, 200);
  EXPECT_TRUE(St().keyed);
}

TEST_F(RepeaterOutputsTest, DisablingWhileKeyedDropsThePttAtOnce) {
  Make();
  Hear(5000, 500);
  ASSERT_TRUE(ptt_.keyed);
  ctl_->SetTransmitterEnabled(false);
  EXPECT_FALSE(ptt_.keyed);
  EXPECT_FALSE(St().keyed);
  Hear(5000, 500);  // still receiving: stays off
  EXPECT_FALSE(ptt_.keyed);
}

TEST_F(RepeaterOutputsTest, CwIsSentWhileItsChannelHoldsTheTransmitter) {
  Make([](StationSettings& s) { s.TailTimer = 0; });
  ctl_->SendCW("TEST");
  EXPECT_TRUE(St().keyed);
  EXPECT_TRUE(St().channel_busy[kCwChannel]);
  loop_.RunFor(10'000);
  EXPECT_FALSE(St().keyed);
  EXPECT_EQ(NonZero(Played()), NonZero(cw_.Render("TEST")));
  // Unkeyed 1.2 s after the mixer took the channel's last block: the mixer
  // runs up to 300 ms ahead of the device, so the audio is out by then.
  const std::vector<int16_t> all = Played();
  size_t last = all.size();
  while (last > 0 && all[last - 1] == 0) --last;
  const uint64_t drained_ms = opened_at_ + last * 1000 / kRate;
  EXPECT_GE(ptt_.changes.back().at_ms, drained_ms + 1200 - 400);
  EXPECT_LE(ptt_.changes.back().at_ms, drained_ms + 1200 + 100);
}

TEST_F(RepeaterOutputsTest, VoiceIdThatCannotPlayFreesItsChannelAndSendsNoCw) {
  MakeWithId(10, [](StationSettings& s) {
    s.VoiceID = 1;
    s.VoiceIDFile = "/nonexistent/id.wav";
    s.TailTimer = 0;
  });
  ctl_->SendID(true, true);
  EXPECT_FALSE(St().channel_busy[kSigChannel]);
  EXPECT_FALSE(St().channel_busy[kCwChannel]);
  EXPECT_NE(St().last_id, 0);  // that identification is lost
  loop_.RunFor(3000);
  EXPECT_EQ(NonZero(Played()), 0);
}

TEST_F(RepeaterOutputsTest, VoiceIdPlaysOnTheSignalChannel) {
  TempPath id("id.wav");
  WriteTone(id, 600, 1000);
  MakeWithId(10, [&](StationSettings& s) {
    s.VoiceID = 1;
    s.VoiceIDFile = id;
  });
  ctl_->SendID(true, true);
  EXPECT_TRUE(St().channel_busy[kSigChannel]);
  loop_.RunFor(2000);
  EXPECT_NEAR(PitchHz(Played()), 600.0, 30.0);
  // With the receiver active a duplex key-up identifies in CW instead.
  loop_.RunFor(11 * kMinute);
  Hear(5000, 200);
  EXPECT_TRUE(St().channel_busy[kCwChannel]);
  EXPECT_FALSE(St().channel_busy[kSigChannel]);
}

TEST_F(RepeaterOutputsTest, CourtesySignalFileComesBeforeTheToneGenerator) {
  TempPath beep("beep.wav");
  WriteTone(beep, 900, 200);
  Make([&](StationSettings& s) { s.Signals["Courtesy Tone"] = beep; });
  Hear(5000, 2000);
  const uint64_t drop = Now() + 100;
  Quiet(3000);
  EXPECT_NEAR(PitchHz(PlayedBetween(drop + 500, drop + 1800)), 900.0, 40.0);
}

TEST_F(RepeaterOutputsTest, PlaySignalNeedsAFileAndAnIdlePlayer) {
  TempPath sound("sig.wav");
  WriteTone(sound, 800, 2000);
  Make([&](StationSettings& s) { s.Signals["Autopatch Opened"] = sound; });
  EXPECT_FALSE(ctl_->PlaySignal("No Such Signal"));
  EXPECT_TRUE(ctl_->PlaySignal("Autopatch Opened"));
  EXPECT_FALSE(ctl_->PlaySignal("Autopatch Opened"));  // still playing
  EXPECT_FALSE(St().channel_busy[kSigChannel]);  // the caller holds the TX
  EXPECT_FALSE(St().keyed);
  loop_.RunFor(3000);
  EXPECT_TRUE(ctl_->PlaySignal("Autopatch Opened"));
}

TEST_F(RepeaterOutputsTest, TestFileHoldsItsChannelOrFreesItAtOnce) {
  TempPath file("test.wav");
  WriteTone(file, 400, 500);
  Make();
  ctl_->PlayTestFile("/nonexistent.wav");
  EXPECT_FALSE(St().channel_busy[kAnncChannel]);
  EXPECT_FALSE(St().keyed);
  ctl_->PlayTestFile(file);
  EXPECT_TRUE(St().channel_busy[kAnncChannel]);
  EXPECT_TRUE(St().keyed);
  loop_.RunFor(3000);
  EXPECT_FALSE(St().keyed);
  EXPECT_NEAR(PitchHz(Played()), 400.0, 25.0);
}

}  // namespace
}  // namespace bw
