// The sound-card probe on a device that another process holds open: an
// ALSA device that, like a card's own, one process at a time may open per
// direction (audio/testing/ExclusivePcmPlugin.cpp). A child process opens
// it for playback and says so through a pipe; the probe then finds the
// output busy, the input free.
#include <alsa/asoundlib.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "audio/AlsaSoundDeviceTester.h"
#include "audio/SoundCardProbe.h"
#include "platform/testing/TempFolder.h"

namespace bw {

namespace {

class AlsaBusyDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string conf = folder_ + "/asound.conf";
    std::ofstream(conf)
        << "pcm_type.bwexclusive { lib \"" BW_EXCLUSIVE_PCM_PLUGIN "\" }\n"
        << "pcm.bwheld { type bwexclusive lock \"" << folder_ << "/held\" }\n";
    // ALSA reads its configuration afresh when the list of files changes.
    setenv("ALSA_CONFIG_PATH", ("/usr/share/alsa/alsa.conf:" + conf).c_str(),
           1);
  }
  void TearDown() override {
    if (holder_ > 0) {
      kill(holder_, SIGKILL);
      waitpid(holder_, nullptr, 0);
    }
    unsetenv("ALSA_CONFIG_PATH");
    snd_config_update_free_global();
  }

  // Starts a process that holds `pcm` open for playback; false when it
  // could not.
  bool HoldInAnotherProcess(const char* pcm) {
    int ready[2];
    if (pipe(ready) != 0) return false;
    holder_ = fork();
    if (holder_ == 0) {
      close(ready[0]);
      snd_pcm_t* handle = nullptr;
      const char opened = snd_pcm_open(&handle, pcm, SND_PCM_STREAM_PLAYBACK,
                                       SND_PCM_NONBLOCK) == 0
                              ? 1
                              : 0;
      if (write(ready[1], &opened, 1) != 1) _exit(1);
      for (;;) pause();
    }
    close(ready[1]);
    pollfd p{ready[0], POLLIN, 0};
    char opened = 0;
    const bool answered =
        poll(&p, 1, 30000) == 1 && read(ready[0], &opened, 1) == 1;
    close(ready[0]);
    return answered && opened == 1;
  }

  TempFolder temp_{"busy"};
  const std::string folder_ = temp_.path();
  pid_t holder_ = -1;
};

TEST_F(AlsaBusyDeviceTest, OutputHeldByAnotherProcessIsReportedBusy) {
  AlsaSoundDeviceTester tester;
  const WaveFormat block = WaveFormat::Pcm(11025);
  ASSERT_EQ(DeviceOpen::kOpened,
            tester.TryOpen("bwheld", WaveDirection::kOutput, block))
      << "the test device does not open";

  ASSERT_TRUE(HoldInAnotherProcess("bwheld"));
  EXPECT_EQ(DeviceOpen::kBusy,
            tester.TryOpen("bwheld", WaveDirection::kOutput, block));
  EXPECT_EQ(DeviceOpen::kOpened,
            tester.TryOpen("bwheld", WaveDirection::kInput, block));

  const std::vector<WaveDeviceInfo> devices = {{"bwheld", "Held device"}};
  SoundCardProbe probe(tester, nullptr, devices, devices, 11025);
  probe.Probe(0);
  EXPECT_TRUE(probe.output_busy);
  EXPECT_FALSE(probe.input_busy);
  EXPECT_TRUE(probe.output_supported);
  EXPECT_TRUE(probe.input_supported);
  const std::string summary = probe.Summary();
  EXPECT_NE(
      std::string::npos,
      summary.find(
          "However:\r\n Another program already has it open for output.\r\n"));
  EXPECT_EQ(std::string::npos, summary.find("full-duplex"));
  EXPECT_EQ(std::string::npos, summary.find("open for input"));
  EXPECT_EQ(std::string::npos, summary.find("NOT compatible"));
}

}  // namespace

}  // namespace bw
