// Feed of each touch-tone decoder (0: DtmfDecoder, 1: GoertzelDtmfDecoder)
// per 100 ms capture block at the three station rates, over ten seconds of
// keys, pauses and noise fed round and round. Arguments: rate, decoder.
// "x_realtime" is seconds of audio decoded per second of one core;
// its inverse is the share of a core the receiver's decoder takes.
#include <benchmark/benchmark.h>

#include <random>

#include "dsp/DtmfDecoder.h"
#include "dsp/DtmfFileScan.h"
#include "dsp/DtmfKeyDecoder.h"
#include "dsp/DtmfTestTones.h"

namespace bw {

namespace {

std::vector<int16_t> TenSecondsOfKeys(int rate) {
  TestSignal s(rate);
  for (char key : std::string("1A5B9C*0#D")) {
    s.Key(key, s.Samples(500)).Silence(s.Samples(500));
  }
  std::vector<int16_t> samples = s.samples();
  std::mt19937 rng(1);
  std::normal_distribution<double> noise(0, 200);
  for (int16_t& v : samples) v = static_cast<int16_t>(v + noise(rng));
  return samples;
}

void BM_FeedOneBlock(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  const auto kind = static_cast<DtmfDecoderKind>(state.range(1));
  const int block = CaptureBlockSamples(rate);
  const std::vector<int16_t> audio = TenSecondsOfKeys(rate);
  const std::unique_ptr<DtmfKeyDecoder> decoder = MakeDtmfDecoder(kind);
  decoder->Init(rate, block, kDtmfDefaultTolerancePct, DefaultDtmfTwistDb(kind),
                kDtmfDefaultSnDb);
  size_t at = 0;
  int64_t keys = 0;
  for (auto _ : state) {
    if (at + block > audio.size()) at = 0;
    keys += static_cast<int64_t>(
        decoder->Feed(std::span(audio).subspan(at, static_cast<size_t>(block)))
            .size());
    at += static_cast<size_t>(block);
  }
  benchmark::DoNotOptimize(keys);
  state.counters["x_realtime"] =
      benchmark::Counter(0.1 * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FeedOneBlock)
    ->ArgsProduct({{8000, 11025, 22050}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace bw

using namespace bw;

BENCHMARK_MAIN();
