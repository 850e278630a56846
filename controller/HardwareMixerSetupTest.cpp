#include <gtest/gtest.h>

#include <map>

#include "audio/OutputMixer.h"
#include "controller/HardwareMixerSetup.h"
#include "platform/ActivityLog.h"
#include "platform/VirtualTimeLoop.h"
#include "platform/mixer/LineLevels.h"
#include "platform/mixer/testing/TableMixerBackend.h"
#include "platform/testing/LogRecorder.h"
#include "platform/testing/TempFolder.h"

namespace bw {

namespace {

// How each device opens, by name and direction.
struct TableTester final : SoundDeviceTester {
  DeviceOpen TryOpen(const std::string& pcm, WaveDirection direction,
                     const WaveFormat&) override {
    const auto it = opens.find({pcm, direction});
    return it == opens.end() ? DeviceOpen::kFailed : it->second;
  }
  bool TryOpenBoth(const std::string&, const std::string&,
                   const WaveFormat&) override {
    return duplex;
  }
  int DriverVersion() override { return 0x0102; }
  std::map<std::pair<std::string, WaveDirection>, DeviceOpen> opens;
  bool duplex = true;
};

constexpr auto kOut = WaveDirection::kOutput;
constexpr auto kIn = WaveDirection::kInput;
const std::string kUsb = "plughw:CARD=Device,DEV=0";
// Device 0 the HD-Audio codec, 1 the USB adaptor, in both lists.
const std::vector<WaveDeviceInfo> kDevices = {{"plughw:CARD=PCH,DEV=0", "HDA"},
                                              {kUsb, "USB Audio"}};

class HardwareMixerSetupTest : public ::testing::Test {
 protected:
  HardwareMixerSetupTest() {
    auto backend = std::make_unique<TableMixerBackend>(
        std::vector<TableCard>{HdaCard(), Cm108Card()});
    auto tester = std::make_unique<TableTester>();
    backend_ = backend.get();
    tester_ = tester.get();
    for (const WaveDeviceInfo& d : kDevices) {
      tester_->opens[{d.pcm, kOut}] = DeviceOpen::kOpened;
      tester_->opens[{d.pcm, kIn}] = DeviceOpen::kOpened;
    }
    setup_ = std::make_unique<HardwareMixerSetup>(
        std::move(backend), std::move(tester), log_, kDevices, kDevices,
        folder_.path());
    settings_.RXAudioDevice = settings_.TXAudioDevice =
        settings_.RecAudioDevice = 1;
  }

  long UsbSpeaker() {
    return backend_->Element(1, "Speaker").playback.volume[0];
  }
  std::string LevelsFile() {
    return TempFolder::Read(setup_->LineLevelsPath());
  }

  TempFolder folder_{"mixer-setup"};
  VirtualTimeLoop loop_;
  ActivityLog log_{loop_};
  LogRecorder recorder_{log_};
  OutputMixer transmit_{kTransmitMixer, false, loop_, log_,
                        [](int) { return std::unique_ptr<WaveOutDevice>(); }};
  StationSettings settings_;
  TableMixerBackend* backend_ = nullptr;
  TableTester* tester_ = nullptr;
  std::unique_ptr<HardwareMixerSetup> setup_;
};

TEST_F(HardwareMixerSetupTest, PresetsComeFromTheDefaultDevicesLines) {
  StationSettings defaults;
  defaults.RecAudioPort = defaults.RXAudioPort = 7;
  setup_->PresetLinePorts(defaults);
  EXPECT_EQ(0, defaults.RecAudioPort);  // HD-Audio "Mic"
  EXPECT_EQ(1, defaults.RXAudioPort);   // HD-Audio "Line"
}

TEST_F(HardwareMixerSetupTest, ConfiguredDeviceChecks) {
  struct Case {
    const char* what;
    DeviceOpen out, in;
    bool duplex;
    bool usable, half_duplex;
    std::vector<std::string> log;
  };
  const std::string unusable =
      "W: The sound device USB Audio cannot serve the station";
  const Case cases[] = {
      {"a good card",
       DeviceOpen::kOpened,
       DeviceOpen::kOpened,
       true,
       true,
       false,
       {}},
      {"half duplex works simplex",
       DeviceOpen::kOpened,
       DeviceOpen::kOpened,
       false,
       true,
       true,
       {"W: The sound device USB Audio cannot record and play at the same "
        "time"}},
      {"held by another program",
       DeviceOpen::kBusy,
       DeviceOpen::kOpened,
       true,
       false,
       false,
       {"E: The selected sound device is not available", unusable}},
      // The station then runs on the simulated radio, which is duplex: the
      // card cannot make it simplex.
      {"cannot record",
       DeviceOpen::kOpened,
       DeviceOpen::kFailed,
       false,
       false,
       false,
       {"E: One or more of the sound devices configured", unusable}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    recorder_.Clear();
    tester_->opens[{kUsb, kOut}] = c.out;
    tester_->opens[{kUsb, kIn}] = c.in;
    tester_->duplex = c.duplex;
    StationSettings settings = settings_;
    settings.Simplex = 0;
    const SoundDeviceCheck check = setup_->CheckConfiguredDevice(settings);
    EXPECT_EQ(c.usable, check.usable);
    EXPECT_EQ(c.half_duplex, check.half_duplex);
    EXPECT_EQ(c.half_duplex ? 1 : 0, settings.Simplex);
    const std::vector<std::string> lines = recorder_.Lines();
    ASSERT_EQ(c.log.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
      EXPECT_EQ(0u, lines[i].find(c.log[i]));
  }
}

TEST_F(HardwareMixerSetupTest, DefaultDeviceThatCannotServeIsReported) {
  tester_->opens.erase({"plughw:CARD=PCH,DEV=0", kIn});
  tester_->duplex = false;
  settings_.Simplex = 0;
  // Not a half-duplex device: no device the station could use at all.
  EXPECT_FALSE(setup_->ProbeDefaultDevice(settings_));
  EXPECT_EQ(0, settings_.Simplex);
  EXPECT_TRUE(recorder_.Has(Severity::kError,
                            "No compatible sound device is installed."));
}

TEST_F(HardwareMixerSetupTest, HalfDuplexDefaultDeviceMakesTheStationSimplex) {
  tester_->duplex = false;
  settings_.Simplex = 0;
  EXPECT_TRUE(setup_->ProbeDefaultDevice(settings_));
  EXPECT_EQ(1, settings_.Simplex);
}

TEST_F(HardwareMixerSetupTest, OwnersLevelsAreKeptForTheRunAndPutBackAtClose) {
  const std::string owners = LineLevelsText(*backend_);
  setup_->ConfigureAtStart(settings_, transmit_);
  EXPECT_EQ(owners, LevelsFile());
  EXPECT_EQ(75, UsbSpeaker());  // LevelMaster -50 of 0..151
  EXPECT_TRUE(recorder_.Has(Severity::kInformation, "Audio mixer configured"));

  setup_->RestoreAtClose(settings_);
  EXPECT_EQ(100, UsbSpeaker());
  EXPECT_EQ(owners, LineLevelsText(*backend_));
  EXPECT_FALSE(TempFolder::Exists(setup_->LineLevelsPath()));
}

TEST_F(HardwareMixerSetupTest, FileOfARunThatDidNotCloseIsKeptAndRestored) {
  const std::string owners = LineLevelsText(*backend_);
  TempFolder::Write(setup_->LineLevelsPath(), owners);
  // The crashed run left the station's levels on the card.
  setup_->ConfigureAudioMixer(settings_, transmit_, false);
  ASSERT_EQ(75, UsbSpeaker());

  setup_->ConfigureAtStart(settings_, transmit_);
  EXPECT_EQ(owners, LevelsFile());
  EXPECT_TRUE(recorder_.Has(Severity::kWarning, "run that did not close"));
  setup_->RestoreAtClose(settings_);
  EXPECT_EQ(100, UsbSpeaker());
}

TEST_F(HardwareMixerSetupTest,
       WithoutRestoreLineLevelsNoFileIsKeptAndAnOldOneGoes) {
  settings_.RestoreLineLevels = 0;
  setup_->ConfigureAtStart(settings_, transmit_);
  EXPECT_FALSE(TempFolder::Exists(setup_->LineLevelsPath()));
  TempFolder::Write(setup_->LineLevelsPath(),
                    "card\tDevice\n"
                    "volume\tSpeaker\t0\tplayback\tFront Left\t3\n");
  setup_->RestoreAtClose(settings_);
  EXPECT_EQ(75, UsbSpeaker());
  EXPECT_FALSE(TempFolder::Exists(setup_->LineLevelsPath()));
}

TEST_F(HardwareMixerSetupTest,
       ConfigureAudioMixerSetsTheTransmitMixerAndFindsTheMonitorLine) {
  settings_.Level1 = -40;
  settings_.APOutLevel = -10;
  settings_.AGC = 1;
  transmit_.SetChannelGain(kSigChannel, 0.25);
  EXPECT_FALSE(setup_->ReceiverLine().HasReceiverLine());
  setup_->ConfigureAudioMixer(settings_, transmit_, false);
  EXPECT_DOUBLE_EQ(1.0, transmit_.ChannelGain(kRxChannel));
  EXPECT_DOUBLE_EQ(0.4, transmit_.ChannelGain(kCwChannel));
  EXPECT_DOUBLE_EQ(0.1, transmit_.ChannelGain(kPatchChannel));
  EXPECT_DOUBLE_EQ(0.25, transmit_.ChannelGain(kSigChannel));

  // The adaptor's "Mic" playback is the receiver's path to the output.
  ASSERT_TRUE(setup_->ReceiverLine().HasReceiverLine());
  setup_->ReceiverLine().SetLineLevel(80, false);
  EXPECT_EQ(101, backend_->Element(1, "Mic").playback.volume[0]);  // 127 * 80 %
  setup_->ReceiverLine().SetLineLevel(0, true);
  EXPECT_FALSE(backend_->Element(1, "Mic").playback.switch_on[0]);
}

TEST_F(HardwareMixerSetupTest, WithoutSetLineLevelsOnlyTheTransmitMixerIsSet) {
  settings_.SetLineLevels = 0;
  settings_.Level2 = -30;
  setup_->ConfigureAudioMixer(settings_, transmit_, false);
  EXPECT_TRUE(backend_->Writes().empty());
  EXPECT_DOUBLE_EQ(0.3, transmit_.ChannelGain(kAnncChannel));
  EXPECT_TRUE(recorder_.Has(Severity::kInformation, "Audio mixer configured"));
  EXPECT_FALSE(setup_->ReceiverLine().HasReceiverLine());
}

}  // namespace

}  // namespace bw
