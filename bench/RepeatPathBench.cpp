// The audio of a repeater at work, per 100 ms block: the receiver's buffer
// comes back from its card (48 kHz, converted), the touch-tone decoder and
// the block statistics run over it, the block is written into the
// transmit mixer's RX channel, and the mixer's pass mixes it with the other
// channels, levels it (AGC), records it and converts it for a 48 kHz card.
// The controller's own decisions per block (VOX, timers) are a few
// comparisons and are not part of this figure.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "audio/AudioCapture.h"
#include "audio/MeasureBlock.h"
#include "audio/OutputMixer.h"
#include "bench/BenchCards.h"
#include "platform/ActivityLog.h"
#include "platform/MessageIds.h"
#include "platform/VirtualTimeLoop.h"

namespace bw {

namespace {

// What the controller does with each receiver block while repeating.
struct Repeater : AudioBlockSink {
  explicit Repeater(OutputMixer& m) : mixer(m) {}
  void OnAudioBlock(int, const std::byte* data, int length) override {
    benchmark::DoNotOptimize(MeasureBlock(data, length));
    mixer.Write(kRxChannel, true, data, length, false, false);
  }
  OutputMixer& mixer;
};

// Arguments: station rate, card rate of both cards (0 = the station's).
void BM_RepeatPath(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  const uint32_t card = static_cast<uint32_t>(state.range(1));
  VirtualTimeLoop loop;
  ActivityLog log(loop);
  OutputMixer mixer(kTransmitMixer, false, loop, log, [card](int) {
    return std::make_unique<BenchOutputCard>(card);
  });
  Repeater repeater(mixer);
  AudioCapture receiver(
      AudioCapture::kReceiver, loop, log,
      [card](int) { return std::make_unique<BenchInputCard>(card); },
      &repeater);
  loop.SetHandler([&mixer](const Message& m) {
    if (m.id == MM_WOM_DONE) mixer.OnBufferDone(m.lparam);
  });
  mixer.Open(0, rate, 3);
  mixer.SetAgc(true);
  const std::string path =
      (std::filesystem::temp_directory_path() / "bw-bench-repeat.wav").string();
  (void)mixer.StartRecording(path);
  CaptureSettings settings;
  settings.sample_rate = rate;
  if (receiver.Open(0, nullptr, 3000, settings) != 0 || !mixer.IsRunning()) {
    state.SkipWithError("audio did not open");
    return;
  }
  receiver.OnBlockDone(
      AudioCapture::kReceiver);  // the first buffer, given back unused
  for (auto _ : state) {
    receiver.OnBlockDone(AudioCapture::kReceiver);
    loop.RunFor(100);
  }
  // One iteration is 100 ms of audio: its time over 100 ms is the share
  // of one core (1 us per iteration = 0.001 %).
  receiver.Close();
  mixer.Shutdown();
  std::filesystem::remove(path);
}
BENCHMARK(BM_RepeatPath)
    ->ArgNames({"rate", "cards"})
    ->Args({11025, 0})
    ->Args({22050, 0})
    ->Args({22050, 48000})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace bw

using namespace bw;

BENCHMARK_MAIN();
