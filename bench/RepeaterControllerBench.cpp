// The repeater controller's own work per 100 ms receiver block while it
// repeats (VOX carrier, duplex "Repeater" mode, no receiver line so the
// block goes through the transmit mixer's RX channel): the copy of the
// block, its statistics, VOX, the receiver AGC when it is on, and the
// write into the mixer. Only OnAudioBlock is timed; the mixer's passes,
// the tick and the capture that hands the block over are not (see
// RepeatPathBench for the audio path around it).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "audio/CwGenerator.h"
#include "audio/OutputMixer.h"
#include "audio/SoundFilePlayer.h"
#include "audio/ToneGenerator.h"
#include "bench/BenchCards.h"
#include "controller/RepeaterController.h"
#include "platform/ActivityLog.h"
#include "platform/MessageIds.h"
#include "platform/VirtualTimeLoop.h"

namespace bw {

namespace {

// Arguments: station rate, receiver AGC (RXAGC) off or on.
void BM_ControllerReceiverBlock(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  VirtualTimeLoop loop;
  ActivityLog log(loop);
  OutputMixer mixer(kTransmitMixer, false, loop, log,
                    [](int) { return std::make_unique<BenchOutputCard>(0); });
  loop.SetHandler([&mixer](const Message& m) {
    if (m.id == MM_WOM_DONE) mixer.OnBufferDone(m.lparam);
  });
  StationSettings record;
  record.Callsign = "N0CALL";
  record.RepeaterMode = 1;
  record.Simplex = 0;
  record.IDInterval = 0;
  record.MaxTransmissionTime = 0;
  record.SampleRate = rate;
  record.RXAGC = static_cast<int32_t>(state.range(1));
  SettingsOwner settings(std::move(record));
  CwGenerator cw(loop);
  ToneGenerator tone(loop);
  SoundFilePlayer signals(loop, rate), announcements(loop, rate);
  RepeaterController controller(
      {loop, log, settings, mixer, cw, tone, signals, announcements});
  mixer.Open(0, rate, 3);
  controller.Start();

  // A voice-like block: a 440 Hz tone well above VoxLevel.
  std::vector<int16_t> samples(static_cast<size_t>(rate / 10));
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] =
        static_cast<int16_t>(9000 * std::sin(2 * M_PI * 440 * i / rate));
  const auto* block = reinterpret_cast<const std::byte*>(samples.data());
  const int length = static_cast<int>(samples.size() * 2);
  controller.OnAudioBlock(0, block, length);  // carrier up, keyed
  loop.RunFor(100);

  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    controller.OnAudioBlock(0, block, length);
    const auto stop = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    loop.RunFor(100);  // the mixer's pass and the tick, untimed
  }
  if (!controller.State().keyed) state.SkipWithError("the station did not key");
  mixer.Shutdown();
}
BENCHMARK(BM_ControllerReceiverBlock)
    ->ArgNames({"rate", "rxagc"})
    ->Args({11025, 0})
    ->Args({22050, 0})
    ->Args({22050, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace bw

BENCHMARK_MAIN();
