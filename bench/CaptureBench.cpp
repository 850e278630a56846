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
#include "platform/ActivityLog.h"
#include "platform/VirtualTimeLoop.h"

namespace {

// A card that records only `rate` (0: any) and has each buffer full again
// as soon as it is given back: a noisy 1 kHz tone, no key in it.
class BenchCard final : public WaveInDevice {
 public:
  explicit BenchCard(uint32_t rate) : rate_(rate) {}
  Status Open(const WaveFormat& f, bool, MessageLoop&) override {
    format_ = rate_ ? WaveFormat::Pcm(rate_) : f;
    open_ = true;
    return Status::Ok();
  }
  WaveFormat Format() const override { return format_; }
  // The card's own work (a copy of ready samples) is kept out of the way:
  // ten buffers of signal, copied whole.
  Status AddBuffer(WaveInBuffer&& b) override {
    const size_t n = b.data.size() / 2;
    if (signal_.empty()) {
      std::mt19937 random(7);
      std::normal_distribution<double> noise(0, 1500);
      signal_.resize(10 * n);
      for (size_t i = 0; i < signal_.size(); ++i) {
        signal_[i] = static_cast<int16_t>(
            6000 * std::sin(2 * M_PI * 1000 * i / format_.samples_per_sec) + noise(random));
      }
    }
    std::memcpy(b.data.data(), signal_.data() + at_, 2 * n);
    at_ = (at_ + n) % signal_.size();
    b.recorded = static_cast<int>(2 * n);
    returned_.push_back(std::move(b));
    return Status::Ok();
  }
  Status Start() override { return Status::Ok(); }
  void Reset() override {}
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  bool TakeReturned(WaveInBuffer& out) override {
    if (returned_.empty()) return false;
    out = std::move(returned_.front());
    returned_.pop_front();
    return true;
  }

 private:
  uint32_t rate_;
  WaveFormat format_;
  bool open_ = false;
  std::vector<int16_t> signal_;
  size_t at_ = 0;
  std::deque<WaveInBuffer> returned_;
};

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
  const int source = state.range(3) ? AudioCapture::kTelephone : AudioCapture::kReceiver;
  AudioCapture capture(source, loop, log,
                       [card](int) { return std::make_unique<BenchCard>(card); }, &sink);
  CaptureSettings settings;
  settings.sample_rate = rate;
  settings.dtmf_enable = state.range(2) != 0;
  const WaveFormat line = WaveFormat::Pcm(static_cast<uint32_t>(state.range(3)));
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

BENCHMARK_MAIN();
