// Capture through ALSA in real time: a tone and a touch-tone key played
// into a PulseAudio null sink, recorded back from the sink's monitor (the
// default source) by AudioCapture. The test scripts start a private
// PulseAudio daemon and set BW_PULSE_SINK; without one the tests skip.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/AudioCapture.h"
#include "audio/SelectLineFormat.h"
#include "dsp/DtmfTestTones.h"
#include "platform/ActivityLog.h"
#include "platform/MessageIds.h"
#include "platform/QtMessageLoop.h"
#include "platform/wave/AlsaFormatQuery.h"
#include "platform/wave/AlsaWaveIn.h"
#include "platform/wave/AlsaWaveOut.h"

namespace bw {

namespace {

constexpr int kRate = 11025;

struct KeepingSink : AudioBlockSink {
  void OnAudioBlock(int, const std::byte* data, int length) override {
    lengths.push_back(length);
    const size_t at = samples.size();
    samples.resize(at + length / 2);
    std::memcpy(samples.data() + at, data, length);
  }
  std::vector<int> lengths;
  std::vector<int16_t> samples;
};

// The loudest stretch of `ms` in `audio` (10 ms steps).
std::vector<int16_t> LoudestStretch(const std::vector<int16_t>& audio, int ms) {
  const size_t length = static_cast<size_t>(kRate) * ms / 1000,
               step = kRate / 100;
  size_t best = 0;
  double best_energy = -1;
  for (size_t at = 0; at + length <= audio.size(); at += step) {
    double energy = 0;
    for (size_t i = at; i < at + length; ++i)
      energy += double(audio[i]) * audio[i];
    if (energy > best_energy) {
      best_energy = energy;
      best = at;
    }
  }
  if (best_energy < 0) return {};
  return std::vector<int16_t>(audio.begin() + best,
                              audio.begin() + best + length);
}

// Runs `command` and returns its first line of output ("" on failure).
std::string FirstLine(const std::string& command) {
  std::string line;
  if (FILE* p = popen(command.c_str(), "r")) {
    char text[256];
    if (std::fgets(text, sizeof text, p)) line = text;
    if (pclose(p) != 0) line.clear();
  }
  while (!line.empty() && (line.back() == '\n' || line.back() == ' '))
    line.pop_back();
  return line;
}

// Each test plays into a null sink of its own and records from its
// monitor, so that other tests using the daemon's sink at the same time
// are neither heard nor disturbed. PULSE_SINK and PULSE_SOURCE steer the
// ALSA "pulse" device of this process to them.
class AlsaCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("BW_PULSE_SINK"))
      GTEST_SKIP() << "no PulseAudio test daemon";
    const std::string sink = "bw_capture_" + std::to_string(getpid());
    module_ = FirstLine("pactl load-module module-null-sink sink_name=" + sink +
                        " rate=48000 channels=1");
    ASSERT_FALSE(module_.empty())
        << "cannot add a null sink to the test daemon";
    setenv("PULSE_SINK", sink.c_str(), 1);
    setenv("PULSE_SOURCE", (sink + ".monitor").c_str(), 1);
  }
  void TearDown() override {
    if (!module_.empty()) FirstLine("pactl unload-module " + module_);
  }
  std::string module_;
};

TEST_F(AlsaCaptureTest, ToneAndKeyComeBackInBlocksOfHundredMilliseconds) {
  int argc = 1;
  char name[] = "AlsaCaptureTest";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  QtMessageLoop loop;
  ActivityLog log(loop);
  KeepingSink sink;
  AudioCapture capture(
      AudioCapture::kReceiver, loop, log,
      [](int) { return std::make_unique<AlsaWaveIn>("pulse"); }, &sink);
  std::string keys;
  loop.SetHandler([&](const Message& m) {
    if (m.id == MM_WIM_DATA) capture.OnBlockDone(m.lparam);
    if (m.id == WM_DTMF_DIGIT && m.lparam == AudioCapture::kReceiver) {
      keys += static_cast<char>(m.wparam);
    }
  });

  AlsaWaveOut speaker("pulse");
  ASSERT_TRUE(speaker.Open(WaveFormat::Pcm(kRate), false, loop).IsOk());
  ASSERT_EQ(capture.Open(0, nullptr, AudioCapture::kReceiverBufferMs,
                         CaptureSettings{}),
            0);
  EXPECT_EQ(capture.DeviceFormat(), WaveFormat::Pcm(kRate));
  // A new PulseAudio stream may take a second or two to deliver at all.
  for (int i = 0; i < 100 && sink.lengths.empty(); ++i) loop.Pump(50);
  ASSERT_FALSE(sink.lengths.empty());
  const uint32_t start = loop.Tick();
  const size_t blocks_before = sink.lengths.size();

  TestSignal signal(kRate);
  signal.Silence(signal.Samples(200)).Key('5', signal.Samples(200));
  signal.Silence(signal.Samples(300))
      .Tones({{1000, 8000}}, signal.Samples(600));
  signal.Silence(signal.Samples(400));
  const std::vector<int16_t>& played = signal.samples();
  for (size_t at = 0; at < played.size(); at += kRate / 10) {
    const size_t n = std::min<size_t>(kRate / 10, played.size() - at);
    ASSERT_TRUE(speaker
                    .Write(std::span(reinterpret_cast<const std::byte*>(
                                         played.data() + at),
                                     n * 2),
                           0)
                    .IsOk());
  }
  loop.Pump(2000);
  const uint32_t elapsed = loop.Tick() - start;
  capture.Close();
  speaker.Close();

  // Every block is 2204 bytes, and they kept pace with real time.
  for (int length : sink.lengths) ASSERT_EQ(length, 2204);
  EXPECT_NEAR(static_cast<double>(sink.lengths.size() - blocks_before),
              elapsed / 100.0, 3);
  EXPECT_EQ(keys, "5");
  // 500 ms of 1000 Hz at the level played.
  const std::vector<int16_t> tone = LoudestStretch(sink.samples, 500);
  ASSERT_FALSE(tone.empty());
  int crossings = 0, peak = 0;
  for (size_t i = 1; i < tone.size(); ++i) {
    crossings += tone[i - 1] < 0 && tone[i] >= 0;
    peak = std::max(peak, std::abs(static_cast<int>(tone[i])));
  }
  EXPECT_NEAR(crossings, 500, 10);
  EXPECT_NEAR(peak, 8000, 800);
}

TEST_F(AlsaCaptureTest, LineFormatOfAPulseDevice) {
  const auto query = [](const std::string& pcm) {
    return [pcm](const WaveFormat& f, bool mapping) {
      return AlsaAcceptsFormat(pcm, WaveDirection::kInput, f, mapping);
    };
  };
  const std::optional<WaveFormat> pulse = SelectLineFormat(query("pulse"));
  ASSERT_TRUE(pulse.has_value());
  EXPECT_EQ(*pulse, WaveFormat::Pcm(8000));
  EXPECT_FALSE(
      SelectLineFormat(query("no_such_bellwarden_device")).has_value());
}

}  // namespace

}  // namespace bw
