// The transmit path: six full channels mixed per 100 ms block, then AGC,
// conversion to a card's own rate and recording, as the station runs it.
// Each iteration is one block: six writes and one buffer return.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "audio/AudioChannels.h"
#include "audio/CwGenerator.h"
#include "audio/OutputMixer.h"
#include "bench/BenchCards.h"
#include "platform/ActivityLog.h"
#include "platform/MessageIds.h"
#include "platform/VirtualTimeLoop.h"

namespace bw {

namespace {

// Arguments: station rate, card rate (0 = the same), AGC and recording on.
void BM_TransmitPath(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  const uint32_t card = static_cast<uint32_t>(state.range(1));
  const bool extras = state.range(2) != 0;
  VirtualTimeLoop loop;
  ActivityLog log(loop);
  OutputMixer mixer(kTransmitMixer, false, loop, log, [card](int) {
    return std::make_unique<BenchOutputCard>(card);
  });
  loop.SetHandler([&mixer](const Message& m) {
    if (m.id == MM_WOM_DONE) mixer.OnBufferDone(m.lparam);
  });
  mixer.Open(0, rate, 3);
  for (int c = 0; c < kChannelCount; ++c) mixer.SetChannelGain(c, 0.6);
  mixer.SetAgc(extras);
  const std::string path =
      (std::filesystem::temp_directory_path() / "bw-bench-record.wav").string();
  if (extras) (void)mixer.StartRecording(path);

  const int block = mixer.BlockBytes();
  std::vector<int16_t> tone(block / 2);
  for (size_t i = 0; i < tone.size(); ++i)
    tone[i] = static_cast<int16_t>(9000 * std::sin(i * 0.3));
  std::vector<std::byte> bytes(block);
  std::memcpy(bytes.data(), tone.data(), block);

  for (auto _ : state) {
    for (int c = 0; c < kChannelCount; ++c)
      mixer.Write(c, true, bytes.data(), block, false, false);
    loop.RunFor(100);
  }
  mixer.Shutdown();
  std::filesystem::remove(path);
  // One iteration is 100 ms of audio: its time over 100 ms is the share
  // of one core (1 us per iteration = 0.001 %).
}
BENCHMARK(BM_TransmitPath)
    ->ArgNames({"rate", "card", "agc_rec"})
    ->Args({8000, 0, 0})
    ->Args({11025, 0, 0})
    ->Args({22050, 0, 0})
    ->Args({22050, 0, 1})
    ->Args({22050, 48000, 1})
    ->Unit(benchmark::kMicrosecond);

void BM_CwRender(benchmark::State& state) {
  VirtualTimeLoop loop;
  CwGenerator cw(loop);
  cw.Configure(20, 1000, 3000, static_cast<int>(state.range(0)));
  size_t samples = 0;
  for (auto _ : state) {
    auto out = cw.Render(" N0CALL/R");
    samples += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["audio_s_per_s"] =
      benchmark::Counter(samples / static_cast<double>(state.range(0)),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CwRender)->Arg(11025)->Arg(22050)->Unit(benchmark::kMicrosecond);

void BM_CwConfigure(benchmark::State& state) {
  VirtualTimeLoop loop;
  CwGenerator cw(loop);
  for (auto _ : state) cw.Configure(20, 1000, 3000, 22050);
}
BENCHMARK(BM_CwConfigure)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace bw

using namespace bw;

BENCHMARK_MAIN();
