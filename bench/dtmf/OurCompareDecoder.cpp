#include <ctime>

#include "bench/dtmf/CompareDecoder.h"
#include "dsp/DtmfDecoder.h"
#include "dsp/DtmfFileScan.h"

namespace bw {

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

namespace {

class OurDecoder final : public CompareDecoder {
 public:
  explicit OurDecoder(int rate) : rate_(rate) {}
  std::string Name() const override { return "ours"; }
  int Rate() const override { return rate_; }

  DecodeRun Decode(std::span<const int16_t> samples) override {
    DecodeRun run;
    const size_t block = static_cast<size_t>(CaptureBlockSamples(rate_));
    const double start = ThreadCpuSeconds();
    DtmfDecoder decoder;
    decoder.Init(rate_, static_cast<int>(block), kDtmfDefaultTolerancePct,
                 kDtmfDefaultTwistDb, kDtmfDefaultSnDb);
    for (size_t at = 0; at < samples.size(); at += block) {
      for (const DtmfKey& k : decoder.Feed(
               samples.subspan(at, std::min(block, samples.size() - at)))) {
        run.keys += k.key;
      }
    }
    run.cpu_seconds = ThreadCpuSeconds() - start;
    return run;
  }

 private:
  int rate_;
};

}  // namespace

std::unique_ptr<CompareDecoder> MakeOurDecoder(int rate) {
  return std::make_unique<OurDecoder>(rate);
}

}  // namespace bw
