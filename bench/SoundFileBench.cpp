// The sound-file players' decoding and conversion, as the worker does it:
// one second of the file per read, mixed to mono and converted to the
// station's rate. Each iteration plays one whole file; the counter
// "cpu_per_audio_s" is the time spent per second of audio.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/BlockFormatConverter.h"
#include "platform/CHandle.h"
#include "platform/wave/SoundFileDecoder.h"

namespace bw {

namespace {

const std::filesystem::path kTestData =
    std::filesystem::path(__FILE__).parent_path().parent_path() / "audio" /
    "testdata";

// 10 s of a 440 Hz tone with some noise, written once per format.
std::string MakeWav(int rate, int channels, int format) {
  const std::string path =
      (std::filesystem::temp_directory_path() /
       ("bw-bench-" + std::to_string(::getpid()) + "-" + std::to_string(rate) +
        "-" + std::to_string(channels) + "-" + std::to_string(format) + ".wav"))
          .string();
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  const CHandle<SNDFILE, sf_close> f(sf_open(path.c_str(), SFM_WRITE, &info));
  std::vector<double> frames(static_cast<size_t>(rate) * channels);
  for (int second = 0; second < 10; ++second) {
    for (size_t i = 0; i < frames.size(); ++i) {
      const double t = static_cast<double>(i / channels) / rate;
      frames[i] =
          0.4 * std::sin(2 * M_PI * 440 * t) + 0.05 * std::sin(12345.0 * i);
    }
    sf_writef_double(f.get(), frames.data(), rate);
  }
  return path;
}

// Decodes and converts the whole file; returns the seconds of audio.
double PlayFile(const std::string& path, int station_rate) {
  auto file = ReadableFile::Open(path);
  auto decoder =
      OpenSoundFileDecoder(std::move(*file), SoundKindOfPath(path), path);
  if (!decoder.IsOk()) return 0;
  auto converter =
      BlockFormatConverter::Create((*decoder)->Rate(), station_rate);
  std::vector<int16_t> in, out;
  size_t total = 0;
  while ((*decoder)->Read(static_cast<size_t>((*decoder)->Rate()), in) > 0) {
    out.clear();
    (*converter)->Convert(in, out);
    total += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  out.clear();
  (*converter)->Finish(out);
  total += out.size();
  return static_cast<double>(total) / station_rate;
}

void Report(benchmark::State& state, double seconds) {
  state.counters["cpu_per_audio_s"] = benchmark::Counter(
      seconds, benchmark::Counter::kIsIterationInvariantRate |
                   benchmark::Counter::kInvert);
}

// Arguments: file rate, channels, station rate.
void BM_Wav16(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  const int channels = static_cast<int>(state.range(1));
  const std::string path =
      MakeWav(rate, channels, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  double seconds = 0;
  for (auto _ : state)
    seconds = PlayFile(path, static_cast<int>(state.range(2)));
  Report(state, seconds);
  std::filesystem::remove(path);
}
BENCHMARK(BM_Wav16)
    ->Args({11025, 1, 11025})  // the station's own format: no conversion
    ->Args({8000, 1, 22050})
    ->Args({44100, 2, 11025})
    ->Args({48000, 2, 22050})
    ->Unit(benchmark::kMillisecond);

void BM_WavFloat(benchmark::State& state) {
  const std::string path = MakeWav(48000, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  double seconds = 0;
  for (auto _ : state)
    seconds = PlayFile(path, static_cast<int>(state.range(0)));
  Report(state, seconds);
  std::filesystem::remove(path);
}
BENCHMARK(BM_WavFloat)->Arg(11025)->Unit(benchmark::kMillisecond);

void BM_Mp3(benchmark::State& state, const char* name) {
  const std::string path = (kTestData / name).string();
  double seconds = 0;
  for (auto _ : state)
    seconds = PlayFile(path, static_cast<int>(state.range(0)));
  if (seconds == 0) state.SkipWithError("test file missing");
  Report(state, seconds);
}
BENCHMARK_CAPTURE(BM_Mp3, vbr_44100_stereo, "vbr-44100-stereo.mp3")
    ->Arg(11025)
    ->Arg(22050)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Mp3, cbr320_44100_stereo, "cbr320-44100-stereo.mp3")
    ->Arg(11025)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Mp3, cbr32_22050_mono, "cbr32-22050-mono.mp3")
    ->Arg(11025)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Mp3, cbr16_8000_mono, "cbr16-8000-mono.mp3")
    ->Arg(8000)
    ->Arg(11025)
    ->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace bw

using namespace bw;

BENCHMARK_MAIN();
