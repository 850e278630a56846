#include <gtest/gtest.h>

#include "platform/mixer/HardwareMixer.h"
#include "platform/mixer/testing/TableMixerBackend.h"

namespace bw {

namespace {

// Card 0 an HD-Audio codec, card 1 a CM108 adaptor, card 2 an AC'97 codec.
class HardwareMixerTest : public ::testing::Test {
 protected:
  static constexpr int kHda = 0, kCm108 = 1, kAc97 = 2;
  TableMixerBackend backend_{{HdaCard(), Cm108Card(), Ac97Card()}};
  HardwareMixer mixer_{backend_};

  int SourceId(int card, const std::string& name) {
    Result<MixerDevice> device = mixer_.Device(card);
    for (const MixerLine& s : device->FindDestination(kDestWaveIn)->sources) {
      if (s.name == name) return s.id;
    }
    return -1;
  }
  int WaveIn(int card) {
    return mixer_.PlaybackAndRecordLines(card, -1).wave_in;
  }
};

TEST_F(HardwareMixerTest, PcmNamesFindTheirCard) {
  struct Case {
    const char* pcm;
    int mixer;
  };
  const Case cases[] = {
      {"plughw:CARD=Device,DEV=0", kCm108},
      {"sysdefault:CARD=PCH", kHda},
      {"hw:2,0", kAc97},
      {"plughw:1", kCm108},
      {"front:CARD=ICH5,DEV=0", kAc97},
      {"sysdefault", kHda},  // card number 0
      {"plughw:CARD=Gone,DEV=0", -1},
      {"pulse", -1},  // no plugin device among these cards
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pcm);
    EXPECT_EQ(c.mixer, mixer_.MixerIdForPcm(c.pcm));
  }
  const std::vector<WaveDeviceInfo> inputs = {{"default", ""},
                                              {"plughw:CARD=Device,DEV=0", ""}};
  EXPECT_EQ(kCm108, mixer_.MixerIdForInput(1, inputs));
  EXPECT_EQ(-1, mixer_.MixerIdForInput(2, inputs));
  EXPECT_EQ(-1, mixer_.MixerIdForInput(-1, inputs));
}

TEST_F(HardwareMixerTest, RecordingLinesFollowEachLayout) {
  struct Case {
    const char* what;
    int card;
    int n;
    const char* name;
  };
  const Case cases[] = {
      {"CM108 has its microphone only", kCm108, 0, "Mic"},
      {"CM108 has no second source", kCm108, 1, "[unknown]"},
      {"HD-Audio sources are the input source items", kHda, 2, "Front Mic"},
      {"AC'97 sources are its capture switches", kAc97, 2, "CD"},
      {"a missing card", 7, 0, "[unknown]"},
      {"a negative number", kHda, -1, "[unknown]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MixerLineRef line = mixer_.RecordingLine(c.card, c.n);
    EXPECT_EQ(c.name, line.name);
    EXPECT_EQ(std::string(c.name) == "[unknown]", line.id < 0);
  }
}

TEST_F(HardwareMixerTest, OutputLinesCountOnlyKindsPresent) {
  // HD-Audio: Speakers ("Master") and Headphones, no line out or monitor.
  EXPECT_EQ(2, mixer_.OutputLineCount(kHda));
  EXPECT_EQ("Speakers", mixer_.OutputLine(kHda, 0).name);
  const MixerLineRef second = mixer_.OutputLine(kHda, 1);
  EXPECT_EQ("Headphones", second.name);
  Result<MixerDevice> device = mixer_.Device(kHda);
  EXPECT_EQ("Headphone", device->FindLine(second.id)->name);
  EXPECT_EQ("[unknown]", mixer_.OutputLine(kHda, 2).name);
  EXPECT_EQ(1, mixer_.OutputLineCount(kCm108));
  EXPECT_EQ(0, mixer_.OutputLineCount(9));
}

TEST_F(HardwareMixerTest, WaveOutSourceIsPcmOrTheAdaptorsOwnSpeaker) {
  struct Case {
    const char* what;
    int card;
    const char* element;
  };
  const Case cases[] = {{"HD-Audio plays through PCM", kHda, "PCM"},
                        {"a CM108 has no PCM: its Speaker", kCm108, "Speaker"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int out = mixer_.OutputLine(c.card, 0).id;
    const auto lines = mixer_.PlaybackAndRecordLines(c.card, out);
    Result<MixerDevice> device = mixer_.Device(c.card);
    ASSERT_NE(nullptr, device->FindLine(lines.wave_out));
    EXPECT_EQ(c.element,
              device->FindLine(lines.wave_out)->controls.at(0).element);
    EXPECT_EQ(kDestWaveIn, device->FindLine(lines.wave_in)->kind);
  }
}

TEST_F(HardwareMixerTest, FindLineInputPrefersALineNamedSo) {
  struct Case {
    const char* what;
    int card;
    bool microphone;
    int index;
  };
  const Case cases[] = {
      {"HD-Audio receiver: the item named Line", kHda, false, 1},
      {"HD-Audio microphone: the first", kHda, true, 0},
      {"AC'97 receiver: Line", kAc97, false, 0},
      {"AC'97 microphone", kAc97, true, 1},
      {"CM108 has no line input", kCm108, false, -1},
      {"CM108 microphone", kCm108, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.index, mixer_.FindLineInput(c.card, c.microphone).index);
  }
}

TEST_F(HardwareMixerTest, FindLineInputTakesTheLastAuxiliaryWithoutALine) {
  TableCard card = Ac97Card();
  for (MixerElement& e : card.elements) {
    if (e.name == "Line") e.name = "Aux";
  }
  MixerElement video;
  video.name = "Video";
  video.capture = SwitchSide(false, 2);
  video.capture.exclusive_group = 1;
  card.elements.push_back(video);
  TableMixerBackend backend({card});
  HardwareMixer mixer(backend);
  const MixerSourceRef found = mixer.FindLineInput(0, false);
  EXPECT_EQ("Video", mixer.RecordingLine(0, found.index).name);
}

TEST_F(HardwareMixerTest, FindSpeakerSourceIgnoresCase) {
  EXPECT_EQ(-1, mixer_.FindSpeakerSource("Front Mic", kHda).index);
  const MixerSourceRef line = mixer_.FindSpeakerSource("LINE", kHda);
  ASSERT_GE(line.index, 0);
  Result<MixerDevice> device = mixer_.Device(kHda);
  EXPECT_EQ("Line", device->FindLine(line.id)->name);
  // The CM108's monitor path: "Mic" playback.
  const MixerSourceRef mic = mixer_.FindSpeakerSource("mic", kCm108);
  EXPECT_EQ(MixerSide::kPlayback,
            mixer_.Device(kCm108)->FindLine(mic.id)->controls.at(0).side);
}

TEST_F(HardwareMixerTest, LineLevelIsAShareOfTheFadersOwnRange) {
  struct Case {
    const char* what;
    long min, max;
    int percent;
    long expected;
  };
  const Case cases[] = {
      {"80 % of 0..65535", 0, 65535, 80, 52428},
      {"50 % of 0..151 truncates", 0, 151, 50, 75},
      {"an offset range", -20, 80, 25, 5},
      {"0 %", 0, 65535, 0, 0},
      {"above 100 % is held at the top", 0, 100, 130, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MixerElement& capture = backend_.Element(kHda, "Capture");
    capture.capture = VolumeSide(c.min, c.max, c.min, 2);
    ASSERT_TRUE(
        mixer_.SetLineLevel(kHda, WaveIn(kHda), c.percent, false).IsOk());
    EXPECT_EQ(std::vector<long>(2, c.expected), capture.capture.volume);
  }
}

TEST_F(HardwareMixerTest, MuteAndLevelReadBack) {
  const int mic = SourceId(kCm108, "Mic");
  ASSERT_TRUE(mixer_.SetLineLevel(kCm108, mic, 50, true).IsOk());
  MixerLineLevel level = mixer_.GetLineLevel(kCm108, mic);
  EXPECT_TRUE(level.has_volume);
  EXPECT_EQ(50, level.percent);  // 8 of 0..16
  EXPECT_TRUE(level.muted);
  EXPECT_FALSE(backend_.Element(kCm108, "Mic").capture.switch_on[0]);
  // The playback side of the same element (the monitor path) is untouched.
  EXPECT_TRUE(backend_.Element(kCm108, "Mic").playback.switch_on[0]);

  ASSERT_TRUE(mixer_.SetLineLevel(kCm108, mic, 100, false).IsOk());
  level = mixer_.GetLineLevel(kCm108, mic);
  EXPECT_EQ(100, level.percent);
  EXPECT_FALSE(level.muted);

  // HD-Audio's item sources have no controls of their own.
  EXPECT_FALSE(mixer_.GetLineLevel(kHda, SourceId(kHda, "Mic")).has_volume);
  EXPECT_EQ("kMixerLineMissing",
            mixer_.SetLineLevel(kHda, 12345, 10, false).Key());
  EXPECT_EQ("kMixerUnavailable", mixer_.SetLineLevel(5, 0, 10, false).Key());
}

TEST_F(HardwareMixerTest, RecordingSourceByListKind) {
  struct Case {
    const char* what;
    int card;
    const char* name;
    std::vector<bool> ac97_switches;  // Line, Mic, CD afterwards
    unsigned hda_item;                // Input Source afterwards
  };
  // AC'97 starts with Mic on; HD-Audio with item 0 (Mic).
  const Case cases[] = {
      {"multiplexer: the named one alone",
       kAc97,
       "CD",
       {false, false, true},
       0},
      {"multiplexer: no match clears every item",
       kAc97,
       "Tape",
       {false, false, false},
       0},
      {"multiplexer: case counts", kAc97, "cd", {false, false, false}, 0},
      {"single-select: the named item",
       kHda,
       "Front Mic",
       {false, true, false},
       2},
      {"single-select: no match keeps the item",
       kHda,
       "Tape",
       {false, true, false},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TableMixerBackend backend({HdaCard(), Cm108Card(), Ac97Card()});
    HardwareMixer mixer(backend);
    mixer.SelectRecordingSource(
        c.card, mixer.PlaybackAndRecordLines(c.card, -1).wave_in, c.name);
    std::vector<bool> switches;
    for (const char* name : {"Line", "Mic", "CD"})
      switches.push_back(backend.Element(kAc97, name).capture.switch_on[0]);
    EXPECT_EQ(c.ac97_switches, switches);
    EXPECT_EQ(c.hda_item, backend.Element(kHda, "Input Source").item_chosen[0]);
  }
}

TEST_F(HardwareMixerTest, MultiSelectListAddsTheNamedOneAndKeepsTheRest) {
  TableCard card = Ac97Card();
  for (MixerElement& e : card.elements) e.capture.exclusive_group = -1;
  TableMixerBackend backend({card});
  HardwareMixer mixer(backend);
  const int wave_in = mixer.PlaybackAndRecordLines(0, -1).wave_in;
  mixer.SelectRecordingSource(0, wave_in, "Line");
  EXPECT_TRUE(backend.Element(0, "Line").capture.switch_on[0]);
  EXPECT_TRUE(backend.Element(0, "Mic").capture.switch_on[0]);
  backend.ClearWrites();
  mixer.SelectRecordingSource(0, wave_in, "Nothing");
  EXPECT_TRUE(backend.Writes().empty());
}

TEST_F(HardwareMixerTest, MuteAllSourcesTouchesEachElementOnce) {
  mixer_.MuteAllSources(kHda);
  // Line and Mic playback appear under both outputs but are written once.
  int line_writes = 0;
  for (const std::string& w : backend_.Writes()) {
    if (w == "PCH/Line/playback switch") ++line_writes;
  }
  EXPECT_EQ(1, line_writes);
  for (const char* name : {"PCM", "Line", "Mic"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(0, backend_.Element(kHda, name).playback.volume[0]);
  }
  EXPECT_FALSE(backend_.Element(kHda, "Line").playback.switch_on[0]);
  // Destinations keep their levels: only sources are muted.
  EXPECT_EQ(60, backend_.Element(kHda, "Master").playback.volume[0]);
  // The CM108's AGC is a switch of its own, no source to mute.
  mixer_.MuteAllSources(kCm108);
  EXPECT_TRUE(
      backend_.Element(kCm108, "Auto Gain Control").playback.switch_on[0]);
}

TEST_F(HardwareMixerTest, SurroundJacksAndBoostsAreNoSourcesToMute) {
  TableCard card = HdaCard();
  for (const char* name : {"Front", "Surround", "Center", "Mic Boost"}) {
    MixerElement e;
    e.name = name;
    e.playback = VolumeSide(0, 3, 3, 2);
    card.elements.push_back(e);
  }
  TableMixerBackend backend({card});
  HardwareMixer mixer(backend);
  EXPECT_EQ("Line Out", mixer.OutputLine(0, 0).name);
  EXPECT_EQ("Front",
            mixer.Device(0)->FindLine(mixer.OutputLine(0, 0).id)->name);
  EXPECT_EQ(3, mixer.OutputLineCount(0));  // Line Out, Speakers, Headphones
  mixer.MuteAllSources(0);
  for (const char* name : {"Front", "Surround", "Center", "Mic Boost"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(3, backend.Element(0, name).playback.volume[0]);
  }
  EXPECT_EQ(0, backend.Element(0, "Line").playback.volume[0]);
}

TEST_F(HardwareMixerTest, BatchReadsEachCardsLinesOnceButLevelsAfresh) {
  const int mic = SourceId(kCm108, "Mic");
  const int reads = backend_.Reads();
  {
    HardwareMixer::Batch batch(mixer_);
    ASSERT_TRUE(mixer_.SetLineLevel(kCm108, mic, 25, false).IsOk());
    EXPECT_EQ(0, mixer_.FindLineInput(kCm108, true).index);
    mixer_.MuteAllSources(kCm108);
    EXPECT_EQ(reads + 1, backend_.Reads());
    // Values are never taken from the kept layout.
    EXPECT_EQ(0, mixer_.GetLineLevel(kCm108, mic).percent);
    EXPECT_TRUE(mixer_.GetLineLevel(kCm108, mic).muted);
  }
  mixer_.RecordingLine(kCm108, 0);
  EXPECT_EQ(reads + 4, backend_.Reads());  // 1 kept, 2 levels, 1 after
}

TEST_F(HardwareMixerTest, CardThatIsGoneAnswersNothing) {
  backend_.Tables()[kHda].unavailable = true;
  EXPECT_EQ("[unknown]", mixer_.RecordingLine(kHda, 0).name);
  EXPECT_EQ(-1, mixer_.FindLineInput(kHda, false).index);
  EXPECT_EQ(-1, mixer_.FindSpeakerSource("Line", kHda).index);
  mixer_.MuteAllSources(kHda);
  EXPECT_TRUE(backend_.Writes().empty());
}

}  // namespace

}  // namespace bw
