// One hour of a repeater's life through tarnhollow-tool dryrun's code
// (controller/DryRun.h): the whole station in virtual time on the
// simulated radio, at 11025 and 22050 Hz. The receiver hears users keying
// up for 8 of every 15 seconds all hour (speech-like tones with a
// touch-tone key in each transmission, carrier from the audio); the
// station decodes every block for touch-tone keys, repeats, identifies,
// sends its courtesy tones, and writes the hour's transmitter.wav (one
// sample per sample of station time), ptt.txt and log.txt. The figure is
// the wall time of one hour; the budget is 5 s on one core.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/WavFile.h"
#include "controller/DryRun.h"

namespace bw {

namespace {

namespace fs = std::filesystem;

// An hour at `rate`: 8 s of a user (two tones that wander like a voice,
// then the key "5"), 7 s of quiet (the tail ends), over and over.
std::vector<int16_t> UsersForAnHour(int rate) {
  std::vector<int16_t> s(static_cast<size_t>(3600) * rate);
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double in = std::fmod(t, 15.0);
    double v = 0;
    if (in < 7.0) {
      const double f = 300 + 150 * std::sin(2 * M_PI * 3 * t);
      v = 6000 * std::sin(2 * M_PI * f * t) +
          3000 * std::sin(2 * M_PI * 2.7 * f * t);
    } else if (in < 7.3) {
      v = 7000 * (std::sin(2 * M_PI * 770 * t) + std::sin(2 * M_PI * 1336 * t));
    }
    s[i] = static_cast<int16_t>(v);
  }
  return s;
}

void BM_DryRunHour(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  const fs::path dir = fs::temp_directory_path() /
                       ("bw-dryrun-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string rx = (dir / "rx.wav").string();
  if (!WriteWavFile(rx, rate, UsersForAnHour(rate)).IsOk()) {
    state.SkipWithError("cannot write the recording");
    return;
  }
  const std::string settings = (dir / "settings.conf").string();
  {
    std::FILE* f = std::fopen(settings.c_str(), "w");
    std::fprintf(f,
                 "ConfigVer = 2\nCallsign = \"N0CALL\"\nRepeaterMode = 1\n"
                 "Simplex = 0\nTXControl = 0\nSampleRate = %d\n"
                 "MaxTransmissionTime = 600\n",
                 rate);
    std::fclose(f);
  }
  DryRunOptions options;
  options.receiver_path = rx;
  options.settings_path = settings;
  options.out_dir = (dir / "out").string();
  options.start_clock = 1'700'000'000;
  options.seconds = 3600;
  DryRunSummary summary;
  for (auto _ : state) {
    if (Status ran = RunDryRun(options, &summary); !ran.IsOk()) {
      state.SkipWithError(ran.Key().c_str());
      break;
    }
  }
  state.counters["key_ups"] = summary.key_ups;
  fs::remove_all(dir);
}
BENCHMARK(BM_DryRunHour)
    ->Arg(11025)
    ->Arg(22050)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

}  // namespace bw

BENCHMARK_MAIN();
