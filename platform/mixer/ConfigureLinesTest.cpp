#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/mixer/ConfigureLines.h"
#include "platform/mixer/testing/TableMixerBackend.h"

namespace bw {

namespace {

// Device numbers: 0 the HD-Audio codec, 1 the CM108 adaptor, 2 AC'97.
const std::vector<WaveDeviceInfo> kDevices = {
    {"plughw:CARD=PCH,DEV=0", "HDA"},
    {"plughw:CARD=Device,DEV=0", "USB"},
    {"plughw:CARD=ICH5,DEV=0", "AC97"}};
constexpr int kHda = 0, kCm108 = 1, kAc97 = 2;

std::vector<TableCard> Cards() {
  TableCard usb = Cm108Card();
  for (MixerElement& e : usb.elements) {
    if (e.name == "Mic") e.capture = VolumeSide(0, 65535, 0, 1);
  }
  return {HdaCard(), usb, Ac97Card()};
}

LineSettings AllOn(int device) {
  LineSettings s;
  s.RecAudioDevice = s.RXAudioDevice = s.TXAudioDevice = device;
  return s;
}

struct Expect {
  int card;
  const char* element;
  MixerSide side;
  long volume;  // -1: not checked
  int on;       // -1: not checked, else 0 or 1
};

struct Case {
  const char* what;
  std::function<void(LineSettings&)> settings;
  MixerFlags flags;
  std::vector<Expect> expect;
};

TEST(ConfigureLinesTest, LevelsAndMutesFollowTheSettings) {
  constexpr auto kPlay = MixerSide::kPlayback;
  constexpr auto kRec = MixerSide::kCapture;
  const Case cases[] = {
      {"LevelRX -80 puts the receiver at 80 % of 0..65535",
       [](LineSettings& s) { s = AllOn(1); },
       {},
       {{kCm108, "Mic", kRec, 52428, 1}}},
      {"LevelMaster sets the adaptor's speaker, the output line has no fader",
       [](LineSettings& s) { s = AllOn(1), s.LevelMaster = -30; },
       {},
       {{kCm108, "Speaker", kPlay, 45, 1}}},  // 151 * 30 / 100
      {"TXAudioPort 1 with speakers and headphones is the headphones",
       [](LineSettings& s) { s = AllOn(0), s.TXAudioPort = 1; },
       {},
       {{kHda, "Headphone", kPlay, 69, 1},
        {kHda, "Master", kPlay, 60, 1},
        {kHda, "PCM", kPlay, 127, -1},
        {kHda, "Capture", kRec, 52428, 1}}},
      {"TXAudioPort 0 is the speakers",
       [](LineSettings& s) { s = AllOn(0); },
       {},
       {{kHda, "Master", kPlay, 69, 1}, {kHda, "Headphone", kPlay, 87, 1}}},
      {"normal mode: recording line muted, receiver line up",
       [](LineSettings& s) {
         s = AllOn(2), s.RecAudioPort = 1, s.RXAudioPort = 0, s.LevelRX = -50;
       },
       {},
       {{kAc97, "Mic", kRec, -1, 0}, {kAc97, "Line", kRec, -1, 1}}},
      {"recording mode: the other way round",
       [](LineSettings& s) {
         s = AllOn(2), s.RecAudioPort = 1, s.RXAudioPort = 0;
       },
       {true, true, false},
       {{kAc97, "Mic", kRec, -1, 1}, {kAc97, "Line", kRec, -1, 0}}},
      {"mute others: unused sources at 0, muted",
       [](LineSettings& s) { s = AllOn(0); },
       {true, false, true},
       {{kHda, "Line", kPlay, 0, 0},
        {kHda, "Mic", kPlay, 0, 0},
        {kHda, "PCM", kPlay, 127, -1}}},
      {"without mute others the unused sources keep their levels",
       [](LineSettings& s) { s = AllOn(0); },
       {},
       {{kHda, "Line", kPlay, 10, 1}}},
      {"receiver on the adaptor, transmitter on the codec: each card its part",
       [](LineSettings& s) {
         s = AllOn(0), s.RXAudioDevice = s.RecAudioDevice = 1, s.LevelRX = -10;
       },
       {true, false, true},
       {{kCm108, "Mic", kRec, 6553, 1},
        {kCm108, "Speaker", kPlay, 0, 0},
        {kHda, "Master", kPlay, 69, 1},
        {kHda, "Capture", kRec, 30000, 1}}},
      {"set-levels off changes nothing",
       [](LineSettings& s) { s = AllOn(1); },
       {false, false, true},
       {{kCm108, "Mic", kRec, 0, 1}, {kCm108, "Speaker", kPlay, 100, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TableMixerBackend backend(Cards());
    HardwareMixer mixer(backend);
    LineSettings settings;
    c.settings(settings);
    (void)ConfigureLines(mixer, settings, c.flags, kDevices, kDevices);
    for (const Expect& e : c.expect) {
      SCOPED_TRACE(e.element);
      const MixerElement& el = backend.Element(e.card, e.element);
      const MixerSideValues& side = e.side == kPlay ? el.playback : el.capture;
      if (e.volume >= 0) {
        EXPECT_EQ(e.volume, side.volume.at(0));
      }
      if (e.on >= 0) {
        EXPECT_EQ(e.on == 1, side.switch_on.at(0));
      }
    }
  }
}

TEST(ConfigureLinesTest, OneCardForEverythingIsMutedOnceThenSet) {
  TableMixerBackend alone(Cards());
  HardwareMixer(alone).MuteAllSources(kCm108);
  const std::vector<std::string> mute_writes = alone.Writes();

  TableMixerBackend plain(Cards()), muting(Cards());
  HardwareMixer plain_mixer(plain), muting_mixer(muting);
  (void)ConfigureLines(plain_mixer, AllOn(1), {true, false, false}, kDevices,
                       kDevices);
  (void)ConfigureLines(muting_mixer, AllOn(1), {true, false, true}, kDevices,
                       kDevices);
  // The muting run is the plain one with the card's mutes once in front.
  std::vector<std::string> expected = mute_writes;
  expected.insert(expected.end(), plain.Writes().begin(), plain.Writes().end());
  EXPECT_EQ(expected, muting.Writes());
}

TEST(ConfigureLinesTest, MonitorLineIsTheReceiversSourceOnTheTransmitterCard) {
  struct MonitorCase {
    const char* what;
    LineSettings settings;
    int mixer;
    const char* line;  // nullptr: none
  };
  LineSettings hda_line = AllOn(0);
  hda_line.RXAudioPort = 1;  // "Line"
  LineSettings hda_front = AllOn(0);
  hda_front.RXAudioPort = 2;  // "Front Mic": no playback path
  LineSettings split = AllOn(0);
  split.RXAudioDevice = 1;  // the adaptor's Mic, heard on the codec's "Mic"
  LineSettings missing = AllOn(1);
  missing.RXAudioPort = 4;
  const MonitorCase cases[] = {
      {"the adaptor's microphone path", AllOn(1), kCm108, "Mic"},
      {"the codec's line", hda_line, kHda, "Line"},
      {"a source without a playback path", hda_front, -1, nullptr},
      {"matched by name on the transmitter's card", split, kHda, "Mic"},
      {"no receiver line", missing, -1, nullptr},
  };
  for (const MonitorCase& c : cases) {
    SCOPED_TRACE(c.what);
    TableMixerBackend backend(Cards());
    HardwareMixer mixer(backend);
    const auto monitor =
        ConfigureLines(mixer, c.settings, {}, kDevices, kDevices);
    ASSERT_TRUE(monitor.has_value());
    EXPECT_EQ(c.line != nullptr, monitor->Exists());
    if (!c.line) continue;
    EXPECT_EQ(c.mixer, monitor->mixer);
    Result<MixerDevice> device = mixer.Device(monitor->mixer);
    ASSERT_TRUE(device.IsOk());
    const MixerLine* line = device->FindLine(monitor->line);
    ASSERT_NE(nullptr, line);
    EXPECT_EQ(c.line, line->name);
    EXPECT_EQ(MixerSide::kPlayback, line->controls.at(0).side);
  }
  TableMixerBackend backend(Cards());
  HardwareMixer mixer(backend);
  EXPECT_FALSE(ConfigureLines(mixer, AllOn(1), {false, false, false}, kDevices,
                              kDevices));
}

TEST(ConfigureLinesTest, UnknownReceiverLineLeavesTheRecordingChoice) {
  TableMixerBackend backend(Cards());
  HardwareMixer mixer(backend);
  LineSettings s = AllOn(2);
  s.RXAudioPort = 9;
  s.RecAudioPort = 9;
  (void)ConfigureLines(mixer, s, {}, kDevices, kDevices);
  EXPECT_TRUE(backend.Element(kAc97, "Mic").capture.switch_on[0]);
}

}  // namespace

}  // namespace bw
