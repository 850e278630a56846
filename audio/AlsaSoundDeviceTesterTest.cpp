// The probe's open tests on real ALSA devices: the "pulse" device of the
// private PulseAudio daemon that the test scripts start (skipped without
// it), ALSA's "null" device, and a card that is not there.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

#include "audio/AlsaSoundDeviceTester.h"
#include "audio/CanOpenDuplex.h"
#include "audio/SoundCardProbe.h"

namespace bw {

namespace {

TEST(AlsaSoundDeviceTesterTest, OpenErrorsMeanBusyOrFailed) {
  struct Case {
    int error;
    DeviceOpen open;
  };
  const Case cases[] = {
      {0, DeviceOpen::kOpened},       {-EBUSY, DeviceOpen::kBusy},
      {-EAGAIN, DeviceOpen::kBusy},   {-ENOENT, DeviceOpen::kFailed},
      {-ENODEV, DeviceOpen::kFailed}, {-EINVAL, DeviceOpen::kFailed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(c.open, ClassifyAlsaOpenError(c.error));
  }
}

TEST(AlsaSoundDeviceTesterTest, MissingCardFailsAndNullDeviceOpens) {
  AlsaSoundDeviceTester tester;
  const WaveFormat block = WaveFormat::Pcm(11025);
  EXPECT_EQ(DeviceOpen::kFailed, tester.TryOpen("plughw:CARD=NoSuchCard,DEV=0",
                                                WaveDirection::kOutput, block));
  EXPECT_EQ(DeviceOpen::kOpened,
            tester.TryOpen("null", WaveDirection::kOutput, block));
  EXPECT_TRUE(tester.TryOpenBoth("null", "null", block));
  EXPECT_GE(tester.DriverVersion(), 0x0100);  // ALSA 1.x
}

TEST(AlsaSoundDeviceTesterTest, CanOpenDuplexOpensBothDevicesInTheFormat) {
  AlsaSoundDeviceTester tester;
  const std::vector<WaveDeviceInfo> devices = {
      {"null", "Null"}, {"plughw:CARD=NoSuchCard,DEV=0", "Gone"}};
  const WaveFormat telephone = WaveFormat::Pcm(8000);
  const WaveFormat unplayable = WaveFormat::Pcm(22050, 24);  // no 24-bit path
  struct Case {
    const char* what;
    int input, output;
    const WaveFormat* format;
    bool expected;
  };
  const Case cases[] = {
      {"both on the null device, block format", 0, 0, nullptr, true},
      {"a telephone format", 0, 0, &telephone, true},
      {"a format the wave services refuse", 0, 0, &unplayable, false},
      {"an input that is gone", 1, 0, nullptr, false},
      {"an output that is gone", 0, 1, nullptr, false},
      {"a number not in the list", 0, 2, nullptr, false},
      {"a negative number", -1, 0, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.expected, CanOpenDuplex(tester, c.input, c.output, devices,
                                        devices, c.format, 11025));
  }
}

TEST(AlsaSoundDeviceTesterTest, PulseDeviceIsAFullDuplexStationDevice) {
  if (!std::getenv("BW_PULSE_SINK")) GTEST_SKIP() << "no PulseAudio daemon";
  AlsaSoundDeviceTester tester;
  const std::vector<WaveDeviceInfo> devices = {{"pulse", "PulseAudio"}};
  SoundCardProbe probe(tester, nullptr, devices, devices, 8000);
  probe.Probe(0);
  EXPECT_TRUE(probe.output_supported);
  EXPECT_TRUE(probe.input_supported);
  EXPECT_FALSE(probe.output_busy || probe.input_busy);
  EXPECT_TRUE(probe.full_duplex);
  EXPECT_EQ(std::string::npos, probe.Summary().find("NOT compatible"));
}

}  // namespace

}  // namespace bw
