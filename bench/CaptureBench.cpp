// The receive path per 100 ms block, as the station runs it: one buffer
// back from the card, its conversion to the station's rate when the card
// runs another one, the touch-tone decoder over it, and the block
// statistics the controller takes of every block (MeasureBlock).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <random>
#include <vector>

#include "audio/AudioCapture.h"
#include "audio/MeasureBlock.h"
#include "bench/BenchCards.h"
#include "platform/ActivityLog.h"
#include "platform/VirtualTimeLoop.h"

namespace bw {

namespace {

// The controller's part of each block: its statistics.
struct MeasuringSink : AudioBlockSink {
  void OnAudioBlock(int, const std::byte* data, int length) override {
    benchmark::DoNotOptimize(MeasureBlock(data, length));
  }
};

// Arguments: station rate, card rate (0 = the same), DTMF decoding on,
// format asked of the card (0 = the block format; 8000 = a telephone line).
void BM_ReceivePath(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  const uint32_t card = static_cast<uint32_t>(state.range(1));
  VirtualTimeLoop loop;
  ActivityLog log(loop);
  MeasuringSink sink;
  const int source =
      state.range(3) ? AudioCapture::kTelephone : AudioCapture::kReceiver;
  AudioCapture capture(
      source, loop, log,
      [card](int) { return std::make_unique<BenchInputCard>(card); }, &sink);
  CaptureSettings settings;
  settings.sample_rate = rate;
  settings.dtmf_enable = state.range(2) != 0;
  const WaveFormat line =
      WaveFormat::Pcm(static_cast<uint32_t>(state.range(3)));
  if (capture.Open(0, state.range(3) ? &line : nullptr, 3000, settings) != 0) {
    state.SkipWithError("capture did not open");
    return;
  }
  capture.OnBlockDone(source);  // the first buffer, given back unused
  for (auto _ : state) capture.OnBlockDone(source);
  // One iteration is 100 ms of audio: its time over 100 ms is the share
  // of one core (1 us per iteration = 0.001 %).
  capture.Close();
}
BENCHMARK(BM_ReceivePath)
    ->ArgNames({"rate", "card", "dtmf", "line"})
    ->Args({8000, 0, 1, 0})
    ->Args({11025, 0, 1, 0})
    ->Args({22050, 0, 0, 0})
    ->Args({22050, 0, 1, 0})
    ->Args({22050, 44100, 1, 0})
    ->Args({22050, 48000, 1, 0})
    ->Args({22050, 0, 0, 8000})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace bw

using namespace bw;

BENCHMARK_MAIN();
