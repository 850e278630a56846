#include <ctime>

#include "audio/RateConverter.h"
#include "bench/dtmf/CompareDecoder.h"
#include "dsp/DtmfFileScan.h"
#include "dsp/DtmfKeyDecoder.h"

namespace bw {

// Counts the calling thread alone, and not the time it sleeps. It stands outside the unnamed
// namespace because the SpanDSP decoder calls it too.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

namespace {

class OurDecoder final : public CompareDecoder {
 public:
  OurDecoder(int rate, DtmfDecoderKind kind, int capture_rate)
      : rate_(rate), kind_(kind), capture_rate_(capture_rate) {}
  std::string Name() const override { return "ours"; }
  int Rate() const override { return capture_rate_; }

  DecodeRun Decode(std::span<const int16_t> samples) override {
    DecodeRun run;
    std::vector<int16_t> converted;
    if (capture_rate_ != rate_) {
      // As capture does it: the card's 100 ms buffers through the converter.
      Result<std::unique_ptr<RateConverter>> converter =
          RateConverter::Create(capture_rate_, rate_);
      if (!converter.IsOk()) return {false, "no rate converter", "", 0};
      const size_t buffer = static_cast<size_t>(capture_rate_ / 10);
      for (size_t at = 0; at < samples.size(); at += buffer) {
        (*converter)
            ->Convert(
                samples.subspan(at, std::min(buffer, samples.size() - at)),
                converted);
      }
      samples = converted;
    }
    const size_t block = static_cast<size_t>(CaptureBlockSamples(rate_));
    const float twist = DefaultDtmfTwistDb(kind_);
    const double start = ThreadCpuSeconds();
    std::unique_ptr<DtmfKeyDecoder> decoder = MakeDtmfDecoder(kind_);
    decoder->Init(rate_, static_cast<int>(block), kDtmfDefaultTolerancePct,
                  twist, kDtmfDefaultSnDb);
    for (size_t at = 0; at < samples.size(); at += block) {
      for (const DtmfKey& k : decoder->Feed(
               samples.subspan(at, std::min(block, samples.size() - at)))) {
        run.keys += k.key;
      }
    }
    run.cpu_seconds = ThreadCpuSeconds() - start;
    return run;
  }

 private:
  int rate_;
  DtmfDecoderKind kind_;
  int capture_rate_;
};

}  // namespace

std::unique_ptr<CompareDecoder> MakeOurDecoder(int rate, DtmfDecoderKind kind,
                                               int capture_rate) {
  return std::make_unique<OurDecoder>(rate, kind,
                                      capture_rate ? capture_rate : rate);
}

}  // namespace bw
