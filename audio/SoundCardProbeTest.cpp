#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "audio/SoundCardProbe.h"
#include "platform/mixer/testing/TableMixerBackend.h"

namespace bw {

namespace {

// Devices by name: how each opens, per direction.
struct TableTester final : SoundDeviceTester {
  DeviceOpen TryOpen(const std::string& pcm, WaveDirection direction,
                     const WaveFormat& format) override {
    rates.push_back(format.samples_per_sec);
    const auto it = opens.find({pcm, direction});
    if (it == opens.end()) return DeviceOpen::kFailed;
    if (format.samples_per_sec == 11025 && no_classic_format)
      return DeviceOpen::kFailed;
    return it->second;
  }
  bool TryOpenBoth(const std::string& in, const std::string& out,
                   const WaveFormat&) override {
    both.emplace_back(in, out);
    return duplex;
  }
  int DriverVersion() override { return 0x0102; }

  std::map<std::pair<std::string, WaveDirection>, DeviceOpen> opens;
  bool duplex = true;
  bool no_classic_format = false;
  std::vector<uint32_t> rates;
  std::vector<std::pair<std::string, std::string>> both;
};

constexpr auto kOut = WaveDirection::kOutput;
constexpr auto kIn = WaveDirection::kInput;
const std::vector<WaveDeviceInfo> kOutputs = {
    {"default", "System default"}, {"plughw:CARD=Device,DEV=0", "USB Audio"}};
// The capture list holds the USB adaptor first: numbers differ.
const std::vector<WaveDeviceInfo> kInputs = {
    {"plughw:CARD=Device,DEV=0", "USB Audio in"},
    {"default", "System default in"}};

TEST(SoundCardProbeTest, SummarySaysWhatTheDeviceCanDo) {
  const std::string head =
      "Input device: USB Audio in v 1.2\r\nOutput device: USB Audio v "
      "1.2\r\n\r\n";
  const std::string peaks =
      "Peak metering is NOT available for input.\r\n"
      "Peak metering is NOT available for output.\r\n";
  struct Case {
    const char* what;
    DeviceOpen out, in;
    bool duplex, no_classic_format;
    std::string body;
  };
  const Case cases[] = {
      {"a good full-duplex card", DeviceOpen::kOpened, DeviceOpen::kOpened,
       true, false,
       "It supports 11025 Hz 16-bit output.\r\nIt supports 11025 Hz 16-bit "
       "input.\r\n"
       "It supports full-duplex operation. \r\n" +
           peaks},
      {"half duplex", DeviceOpen::kOpened, DeviceOpen::kOpened, false, false,
       "It supports 11025 Hz 16-bit output.\r\nIt supports 11025 Hz 16-bit "
       "input.\r\n"
       "It does NOT support full-duplex operation. \r\n" +
           peaks},
      {"held by another program for output", DeviceOpen::kBusy,
       DeviceOpen::kOpened, true, false,
       "It supports 11025 Hz 16-bit output.\r\nIt supports 11025 Hz 16-bit "
       "input.\r\n"
       "However:\r\n Another program already has it open for output.\r\n" +
           peaks},
      {"held for both", DeviceOpen::kBusy, DeviceOpen::kBusy, true, false,
       "It supports 11025 Hz 16-bit output.\r\nIt supports 11025 Hz 16-bit "
       "input.\r\n"
       "However:\r\n Another program already has it open for input.\r\n"
       " Another program already has it open for output.\r\n" +
           peaks},
      {"no recording at all", DeviceOpen::kOpened, DeviceOpen::kFailed, false,
       false,
       "It supports 11025 Hz 16-bit output.\r\nIt does NOT support 11025 Hz "
       "16-bit input.\r\n"
       "It does NOT support full-duplex operation. \r\n" +
           peaks + "This device is NOT compatible with Bellwarden.\r\n"},
      {"not the classic format", DeviceOpen::kOpened, DeviceOpen::kOpened, true,
       true,
       "It does NOT support 11025 Hz 16-bit output.\r\n"
       "It does NOT support 11025 Hz 16-bit input.\r\n"
       "It supports full-duplex operation. \r\n" +
           peaks + "This device is NOT compatible with Bellwarden.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TableTester tester;
    tester.opens[{"plughw:CARD=Device,DEV=0", kOut}] = c.out;
    tester.opens[{"plughw:CARD=Device,DEV=0", kIn}] = c.in;
    tester.duplex = c.duplex;
    tester.no_classic_format = c.no_classic_format;
    SoundCardProbe probe(tester, nullptr, kOutputs, kInputs, 22050);
    EXPECT_EQ(1, probe.Probe(1));
    EXPECT_EQ(head + c.body, probe.Summary());
    // A busy device is never opened for the duplex test, and stays "full".
    if (c.out == DeviceOpen::kBusy) {
      EXPECT_TRUE(tester.both.empty());
      EXPECT_TRUE(probe.full_duplex);
    }
  }
}

TEST(SoundCardProbeTest, OpenTestsUseTheStationsRateAndTheInputOfTheSameName) {
  TableTester tester;
  tester.opens[{"default", kOut}] = DeviceOpen::kOpened;
  tester.opens[{"default", kIn}] = DeviceOpen::kOpened;
  SoundCardProbe probe(tester, nullptr, kOutputs, kInputs, 8000);
  probe.Probe(-1);  // the system's default: number 0
  EXPECT_EQ("System default in", probe.input_name);
  EXPECT_EQ((std::vector<uint32_t>{11025, 8000, 11025, 8000}), tester.rates);
  ASSERT_EQ(1u, tester.both.size());
  EXPECT_EQ("default", tester.both[0].first);
}

TEST(SoundCardProbeTest, ProbeInputCountsInTheCaptureList) {
  TableTester tester;
  tester.opens[{"plughw:CARD=Device,DEV=0", kOut}] = DeviceOpen::kOpened;
  tester.opens[{"plughw:CARD=Device,DEV=0", kIn}] = DeviceOpen::kOpened;
  SoundCardProbe probe(tester, nullptr, kOutputs, kInputs, 11025);
  probe.ProbeInput(0);  // the adaptor, number 1 among the outputs
  EXPECT_EQ("USB Audio in", probe.input_name);
  EXPECT_EQ("USB Audio", probe.output_name);
  EXPECT_TRUE(probe.output_supported && probe.input_supported);
}

TEST(SoundCardProbeTest, DeviceNotInTheListSupportsNothing) {
  TableTester tester;
  SoundCardProbe probe(tester, nullptr, kOutputs, {}, 11025);
  probe.Probe(5);
  EXPECT_FALSE(probe.output_supported);
  EXPECT_FALSE(probe.input_supported);
  EXPECT_FALSE(probe.full_duplex);
  EXPECT_NE(std::string::npos, probe.Summary().find("NOT compatible"));
}

TEST(SoundCardProbeTest, ReportListsTheMixersAndNoPeakMeterOnAlsaLayouts) {
  TableTester tester;
  tester.opens[{"plughw:CARD=Device,DEV=0", kOut}] = DeviceOpen::kOpened;
  tester.opens[{"plughw:CARD=Device,DEV=0", kIn}] = DeviceOpen::kOpened;
  TableMixerBackend backend({HdaCard(), Cm108Card()});
  HardwareMixer mixer(backend);
  SoundCardProbe probe(tester, &mixer, kOutputs, kInputs, 11025);
  probe.Probe(1);
  EXPECT_EQ(0u, probe.mixer_report.find(
                    "Number of mixer devices: 2\r\n\r\n Mixer: HDA"));
  EXPECT_NE(std::string::npos,
            probe.mixer_report.find(" Mixer: USB Audio Device"));
  EXPECT_FALSE(probe.input_peak_meter);
  EXPECT_FALSE(probe.output_peak_meter);
}

}  // namespace

}  // namespace bw
