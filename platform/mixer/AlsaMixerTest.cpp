// The mixer operations on a real ALSA mixer: the "pulse" control device of
// the private PulseAudio daemon that the test scripts start ("Master" the
// default sink's volume, "Capture" the default source's). Without the
// daemon (BW_PULSE_SINK unset) the tests skip. Each test puts the
// daemon's levels back as it found them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/mixer/AlsaMixerBackend.h"
#include "platform/mixer/ConfigureLines.h"
#include "platform/mixer/HardwareMixer.h"
#include "platform/mixer/LineLevels.h"

namespace bw {

namespace {

class AlsaMixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("BW_PULSE_SINK")) GTEST_SKIP() << "no PulseAudio daemon";
    ASSERT_EQ(1, mixer_.MixerCount());
    owners_ = LineLevelsText(backend_);
  }
  void TearDown() override {
    if (!owners_.empty()) RestoreLineLevelsText(backend_, owners_);
  }

  const MixerElement* Find(const std::vector<MixerElement>& elements,
                           const char* name) {
    for (const MixerElement& e : elements) {
      if (e.name == name) return &e;
    }
    return nullptr;
  }
  MixerElement Read(const char* name) {
    Result<std::vector<MixerElement>> elements = backend_.ReadElements(0);
    EXPECT_TRUE(elements.IsOk());
    const MixerElement* e = elements.IsOk() ? Find(*elements, name) : nullptr;
    EXPECT_NE(nullptr, e) << name;
    return e ? *e : MixerElement{};
  }
  int WaveOut() {
    return mixer_.PlaybackAndRecordLines(0, mixer_.OutputLine(0, 0).id)
        .wave_out;
  }
  int WaveIn() { return mixer_.PlaybackAndRecordLines(0, -1).wave_in; }

  AlsaMixerBackend backend_{{"pulse"}};
  HardwareMixer mixer_{backend_};
  std::string owners_;
};

TEST_F(AlsaMixerTest, ThePulseDeviceIsTheSoundServersMasterAndCapture) {
  const MixerElement master = Read("Master");
  EXPECT_TRUE(master.playback.has_volume);
  EXPECT_TRUE(master.playback.has_switch);
  EXPECT_EQ(65536, master.playback.range.max);
  EXPECT_TRUE(Read("Capture").capture.has_volume);
  EXPECT_EQ(0, mixer_.MixerIdForPcm("pulse"));
  EXPECT_EQ("Speakers", mixer_.OutputLine(0, 0).name);
  EXPECT_GE(WaveOut(), 0);
  EXPECT_GE(WaveIn(), 0);
}

TEST_F(AlsaMixerTest, TheServerReachedThroughDefaultAndPulseIsOneMixer) {
  AlsaMixerBackend machine;  // the machine's cards and plugin devices
  HardwareMixer mixer(machine);
  const int pulse = mixer.MixerIdForPcm("pulse");
  ASSERT_GE(pulse, 0);
  int listed = 0;
  for (const MixerCard& card : mixer.Cards()) {
    if (card.number < 0 && card.name == mixer.Cards()[pulse].name) ++listed;
  }
  EXPECT_EQ(1, listed);
  EXPECT_EQ(mixer.Cards()[pulse].control, mixer.Cards()[pulse].id);
}

TEST_F(AlsaMixerTest, SetReadBackAndMute) {
  struct Case {
    const char* what;
    int percent;
    bool mute;
    long raw;
  };
  const Case cases[] = {{"80 %", 80, false, 52428},
                        {"25 %, muted", 25, true, 16384},
                        {"full", 100, false, 65536}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(mixer_.SetLineLevel(0, WaveOut(), c.percent, c.mute).IsOk());
    const MixerElement master = Read("Master");
    ASSERT_FALSE(master.playback.volume.empty());
    EXPECT_EQ(c.raw, master.playback.volume[0]);
    EXPECT_EQ(!c.mute, master.playback.switch_on[0]);
    const MixerLineLevel level = mixer_.GetLineLevel(0, WaveOut());
    EXPECT_TRUE(level.has_volume);
    EXPECT_EQ(c.raw * 100 / 65536, level.percent);
    EXPECT_EQ(c.mute, level.muted);
  }
}

TEST_F(AlsaMixerTest, SavedLevelsComeBackAfterTheStationSetsItsOwn) {
  ASSERT_TRUE(mixer_.SetLineLevel(0, WaveOut(), 40, false).IsOk());
  ASSERT_TRUE(mixer_.SetLineLevel(0, WaveIn(), 30, true).IsOk());
  const std::string saved = LineLevelsText(backend_);

  const std::vector<WaveDeviceInfo> devices = {{"pulse", "PulseAudio"}};
  LineSettings settings;
  settings.LevelMaster = -90;
  (void)ConfigureLines(mixer_, settings, {true, false, true}, devices, devices);
  EXPECT_EQ(58982, Read("Master").playback.volume.at(0));  // 90 %
  EXPECT_TRUE(Read("Capture").capture.switch_on.at(0));    // 80 %, unmuted

  const RestoreCounts counts = RestoreLineLevelsText(backend_, saved);
  EXPECT_EQ(0, counts.skipped);
  const MixerElement master = Read("Master"), capture = Read("Capture");
  EXPECT_EQ(26214, master.playback.volume.at(0));
  EXPECT_TRUE(master.playback.switch_on.at(0));
  EXPECT_EQ(19660, capture.capture.volume.at(0));
  EXPECT_FALSE(capture.capture.switch_on.at(0));
}

}  // namespace

}  // namespace bw
