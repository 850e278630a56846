// CW through the mixer and ALSA in real time, into a PulseAudio null sink,
// heard back from the sink's monitor. The test scripts start a private
// PulseAudio daemon and set BW_PULSE_SINK; without one the test skips.
#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "audio/CwGenerator.h"
#include "audio/OutputMixer.h"
#include "platform/ActivityLog.h"
#include "platform/MessageIds.h"
#include "platform/QtMessageLoop.h"
#include "platform/wave/AlsaWaveOut.h"

namespace bw {

namespace {

constexpr int kRate = 11025;

// Records the default PulseAudio source (the null sink's monitor) through
// ALSA until stopped.
class MonitorRecorder {
 public:
  bool Start() {
    if (snd_pcm_open(&pcm_, "pulse", SND_PCM_STREAM_CAPTURE, 0) < 0)
      return false;
    if (snd_pcm_set_params(pcm_, SND_PCM_FORMAT_S16_LE,
                           SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate, 1,
                           50000) < 0) {
      return false;
    }
    thread_ = std::jthread([this](std::stop_token stop) {
      std::vector<int16_t> chunk(551);
      while (!stop.stop_requested()) {
        const snd_pcm_sframes_t n =
            snd_pcm_readi(pcm_, chunk.data(), chunk.size());
        if (n < 0) {
          snd_pcm_recover(pcm_, static_cast<int>(n), 1);
          continue;
        }
        samples_.insert(samples_.end(), chunk.begin(), chunk.begin() + n);
      }
    });
    return true;
  }
  std::vector<int16_t> Stop() {
    thread_.request_stop();
    if (thread_.joinable()) thread_.join();
    if (pcm_) snd_pcm_close(pcm_);
    pcm_ = nullptr;
    return samples_;
  }

 private:
  snd_pcm_t* pcm_ = nullptr;
  std::vector<int16_t> samples_;  // written by the thread until joined
  std::jthread thread_;
};

// The lengths in ms of the keyed stretches of `audio` (10 ms windows).
std::vector<int> KeyedLengths(const std::vector<int16_t>& audio) {
  std::vector<int> lengths;
  const size_t window = kRate / 100;
  int run = 0;
  for (size_t at = 0; at + window <= audio.size(); at += window) {
    int peak = 0;
    for (size_t i = at; i < at + window; ++i)
      peak = std::max(peak, std::abs(audio[i]));
    if (peak > 4000) {
      run += 10;
    } else if (run > 0) {
      lengths.push_back(run);
      run = 0;
    }
  }
  if (run > 0) lengths.push_back(run);
  return lengths;
}

TEST(AlsaPlaybackTest, CwPlaysThroughAlsaInRealTime) {
  if (!std::getenv("BW_PULSE_SINK"))
    GTEST_SKIP() << "no PulseAudio test daemon";
  int argc = 1;
  char name[] = "AlsaPlaybackTest";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  QtMessageLoop loop;
  ActivityLog log(loop);
  OutputMixer mixer(kTransmitMixer, false, loop, log,
                    [](int) { return std::make_unique<AlsaWaveOut>("pulse"); });
  bool sent = false;
  loop.SetHandler([&](const Message& m) {
    if (m.id == MM_WOM_DONE) mixer.OnBufferDone(m.lparam);
    if (m.id == WM_CHANNEL_DONE && m.wparam == kCwChannel) sent = true;
  });

  MonitorRecorder monitor;
  ASSERT_TRUE(monitor.Start());
  mixer.Open(0, kRate, 3);
  ASSERT_TRUE(mixer.IsRunning());
  CwGenerator cw(loop);
  cw.Send("TEST", mixer, kCwChannel);
  for (int i = 0; i < 100 && !sent; ++i) loop.Pump(50);
  ASSERT_TRUE(sent);
  loop.Pump(1000);  // the end mark comes while blocks are still queued
  mixer.Shutdown();
  const std::vector<int16_t> heard = monitor.Stop();

  // T E S T: dah, dit, dit dit dit, dah; 62.5 ms units at 20 WPM.
  const std::vector<int> keyed = KeyedLengths(heard);
  const std::vector<int> expected = {187, 62, 62, 62, 62, 187};
  ASSERT_EQ(keyed.size(), expected.size());
  for (size_t i = 0; i < keyed.size(); ++i)
    EXPECT_NEAR(keyed[i], expected[i], 20) << i;
  // Full CW amplitude at unity gain, and 1000 Hz.
  int peak = 0, crossings = 0;
  bool low = false;
  for (int16_t s : heard) {
    peak = std::max(peak, std::abs(static_cast<int>(s)));
    if (s < -4000) low = true;
    if (low && s > 4000) {
      ++crossings;
      low = false;
    }
  }
  EXPECT_NEAR(peak, 16384, 800);
  // 10 units of tone (3 + 1 + 3 + 3): 625 ms of 1000 Hz.
  EXPECT_NEAR(crossings, 625, 30);
}

}  // namespace

}  // namespace bw
