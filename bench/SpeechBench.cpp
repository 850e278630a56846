// The speech library as the station uses it: loaded by file name, a Talk
// created, the format installed, the text said. Measures the engine's
// real-time factor and the time from the start of speaking to the first
// audio callback, at the station's rates.
//
//   SpeechBench [benchmark options]
//   SpeechBench --cold-probe RATE   (internal: one first Speak in a fresh
//                                    process, prints its microseconds)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "speech/ParlerinLibrary.h"
#include "speechlib/Parlerin.h"

#ifndef PARLERIN_LIBRARY_PATH
#define PARLERIN_LIBRARY_PATH PARLERIN_LIBRARY_FILE
#endif

namespace bw {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kAnnouncement =
    "Good evening. This is the weekly net of the county repeater group. "
    "The net meets every Tuesday at eight in the evening on this repeater. "
    "Check-ins with traffic are taken first, then general check-ins. "
    "The repeater is open to all licensed amateurs. Seventy three.";

// The speech library as the station loads it (speech/ParlerinLibrary),
// its callback taken off again before it goes.
struct Library {
  std::unique_ptr<ParlerinLibrary> lib;
  ParlerinSetCallbackAndFormatFn set = nullptr;
  ParlerinTalkCreateFn create = nullptr;
  ParlerinTalkReleaseFn release = nullptr;
  ParlerinTalkSayFn say = nullptr;

  bool Open() {
    Result<ParlerinLibrary> loaded =
        ParlerinLibrary::Load(PARLERIN_LIBRARY_PATH);
    if (!loaded.IsOk()) return false;
    lib = std::make_unique<ParlerinLibrary>(std::move(*loaded));
    set = lib->set_callback_and_format;
    create = lib->talk_create;
    release = lib->talk_release;
    say = lib->talk_say;
    return set && create && release && say;
  }
  void Close() {
    if (!lib) return;
    if (set) set(nullptr, nullptr, nullptr);
    lib.reset();
  }
  ~Library() { Close(); }
};

ParlerinWaveFormat Pcm16Mono(uint32_t rate) {
  return {1, 1, rate, 2 * rate, 2, 16, 0};
}

struct Counted {
  uint64_t bytes = 0;
};

int32_t Count(void* context, int32_t message, const void*, uint32_t length) {
  if (message == PARLERIN_MSG_AUDIO)
    static_cast<Counted*>(context)->bytes += length;
  return 1;
}

struct FirstAudio {
  Clock::time_point at{};
  bool heard = false;
};

int32_t StopAtFirstAudio(void* context, int32_t message, const void*,
                         uint32_t) {
  if (message != PARLERIN_MSG_AUDIO) return 1;
  auto& first = *static_cast<FirstAudio*>(context);
  first.at = Clock::now();
  first.heard = true;
  return 0;  // enough: stop rendering
}

// What a Speak does up to its first audio: load the library, install the
// callback and format, create a Talk and start saying the text. Returns
// the seconds from the start to the first audio callback, or -1.
double OneSpeakToFirstAudio(uint32_t rate) {
  const Clock::time_point start = Clock::now();
  Library lib;
  if (!lib.Open()) return -1;
  FirstAudio first;
  const ParlerinWaveFormat format = Pcm16Mono(rate);
  lib.set(StopAtFirstAudio, &first, &format);
  ParlerinTalk* talk = lib.create();
  lib.say(talk, kAnnouncement);
  lib.release(talk);
  lib.Close();
  if (!first.heard) return -1;
  return std::chrono::duration<double>(first.at - start).count();
}

void BM_RealTimeFactor(benchmark::State& state) {
  const auto rate = static_cast<uint32_t>(state.range(0));
  Library lib;
  if (!lib.Open()) return state.SkipWithError("cannot load libparlerin.so");
  Counted counted;
  const ParlerinWaveFormat format = Pcm16Mono(rate);
  lib.set(Count, &counted, &format);
  ParlerinTalk* talk = lib.create();
  for (auto _ : state) {
    if (lib.say(talk, kAnnouncement) != PARLERIN_OK) {
      state.SkipWithError("Say failed");
      break;
    }
  }
  const double audio_seconds =
      static_cast<double>(counted.bytes) / (2.0 * rate);
  // Seconds of speech rendered per second of processing; its inverse is
  // the real-time factor.
  state.counters["speech_s_per_s"] =
      benchmark::Counter(audio_seconds, benchmark::Counter::kIsRate);
  state.counters["speech_s"] =
      audio_seconds / static_cast<double>(state.iterations());
  lib.release(talk);
  lib.Close();
}
BENCHMARK(BM_RealTimeFactor)
    ->Arg(11025)
    ->Arg(22050)
    ->Unit(benchmark::kMillisecond);

// Every Speak after the first in a process: the library is already in
// memory, the engine and its voice are loaded.
void BM_FirstAudioWarm(benchmark::State& state) {
  const auto rate = static_cast<uint32_t>(state.range(0));
  if (OneSpeakToFirstAudio(rate) < 0)  // loads the engine once
    return state.SkipWithError("no audio");
  for (auto _ : state) {
    const double seconds = OneSpeakToFirstAudio(rate);
    if (seconds < 0) return state.SkipWithError("no audio");
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_FirstAudioWarm)
    ->Arg(11025)
    ->Arg(22050)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

std::string self_path;

// The first Speak of a process: the library, the engine and the voice are
// all loaded on the way. Each iteration is a fresh process.
void BM_FirstAudioCold(benchmark::State& state) {
  const std::string command =
      "'" + self_path + "' --cold-probe " + std::to_string(state.range(0));
  for (auto _ : state) {
    FILE* probe = popen(command.c_str(), "r");
    double micros = -1;
    if (probe == nullptr || std::fscanf(probe, "%lf", &micros) != 1)
      micros = -1;
    if (probe != nullptr) pclose(probe);
    if (micros < 0) return state.SkipWithError("probe failed");
    state.SetIterationTime(micros / 1e6);
  }
}
BENCHMARK(BM_FirstAudioCold)
    ->Arg(11025)
    ->Arg(22050)
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace bw

using namespace bw;

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--cold-probe") == 0) {
    const double seconds =
        OneSpeakToFirstAudio(static_cast<uint32_t>(std::atoi(argv[2])));
    std::printf("%.1f\n", seconds < 0 ? -1.0 : seconds * 1e6);
    return seconds < 0 ? 1 : 0;
  }
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  self_path =
      length > 0 ? std::string(path, static_cast<size_t>(length)) : argv[0];
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
