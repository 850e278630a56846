// The sound card's own mixer from the main thread: one switch of the
// receiver's line (what the controller does each time the receiver opens
// or closes), and the whole start-up configuration of the lines. On a
// table of an HD-Audio codec's elements, which measures our own work
// (reading the layout, building the lines, the writes), and, when a
// PulseAudio or PipeWire server answers, through ALSA's "pulse" control
// device, which adds the server's round trips (each read or write opens
// the mixer again). Real cards' own control devices answer in
// microseconds and fall between the two. Budget: well under the 100 ms a
// main-thread step may take.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/mixer/AlsaMixerBackend.h"
#include "platform/mixer/ConfigureLines.h"
#include "platform/mixer/HardwareMixer.h"
#include "platform/mixer/LineLevels.h"
#include "platform/mixer/testing/TableMixerBackend.h"

namespace bw {

namespace {

std::unique_ptr<MixerBackend> Backend(bool alsa) {
  if (alsa)
    return std::make_unique<AlsaMixerBackend>(
        std::vector<std::string>{"pulse"});
  return std::make_unique<TableMixerBackend>(std::vector<TableCard>{HdaCard()});
}

const std::vector<WaveDeviceInfo> kDevices = {{"plughw:CARD=PCH,DEV=0", "HDA"},
                                              {"pulse", "PulseAudio"}};

// Argument: 0 the codec's table, 1 ALSA's pulse device.
void BM_ReceiverLineSwitch(benchmark::State& state) {
  const bool alsa = state.range(0) != 0;
  std::unique_ptr<MixerBackend> backend = Backend(alsa);
  HardwareMixer mixer(*backend);
  if (mixer.MixerCount() == 0) {
    state.SkipWithError("no mixer answers (no sound server)");
    return;
  }
  // The codec's "Line" playback; the pulse device has no such path, so
  // its output line stands in (the same reads and writes).
  const int line =
      alsa ? mixer.PlaybackAndRecordLines(0, mixer.OutputLine(0, 0).id).wave_out
           : mixer.FindSpeakerSource("Line", 0).id;
  const std::string saved = alsa ? LineLevelsText(*backend) : std::string();
  bool muted = false;
  for (auto _ : state) {
    muted = !muted;
    benchmark::DoNotOptimize(
        mixer.SetLineLevel(0, line, muted ? 0 : 80, muted));
  }
  if (alsa) RestoreLineLevelsText(*backend, saved);
}
BENCHMARK(BM_ReceiverLineSwitch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ConfigureLines(benchmark::State& state) {
  const bool alsa = state.range(0) != 0;
  std::unique_ptr<MixerBackend> backend = Backend(alsa);
  HardwareMixer mixer(*backend);
  if (mixer.MixerCount() == 0) {
    state.SkipWithError("no mixer answers (no sound server)");
    return;
  }
  const std::string saved = alsa ? LineLevelsText(*backend) : std::string();
  LineSettings settings;
  settings.RecAudioDevice = settings.RXAudioDevice = settings.TXAudioDevice =
      alsa ? 1 : 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ConfigureLines(
        mixer, settings, {true, false, true}, kDevices, kDevices));
  }
  if (alsa) RestoreLineLevelsText(*backend, saved);
}
BENCHMARK(BM_ConfigureLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace bw

BENCHMARK_MAIN();
