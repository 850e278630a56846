#include <spandsp.h>

#include "bench/dtmf/CompareDecoder.h"

namespace bw {

namespace {

class SpanDspDecoder final : public CompareDecoder {
 public:
  std::string Name() const override { return "SpanDSP"; }
  int Rate() const override { return 8000; }

  DecodeRun Decode(std::span<const int16_t> samples) override {
    DecodeRun run;
    const double start = ThreadCpuSeconds();
    // With a null first argument the library allocates the state, which dtmf_rx_free releases
    // below. The address of `run.keys` is kept in it, so `run` must stay in place until then.
    dtmf_rx_state_t* rx =
        dtmf_rx_init(nullptr, &SpanDspDecoder::OnDigits, &run.keys);
    if (!rx) return {false, "dtmf_rx_init failed", "", 0};
    constexpr size_t kBlock = 800;  // 100 ms, as capture delivers it
    for (size_t at = 0; at < samples.size(); at += kBlock) {
      const size_t n = std::min(kBlock, samples.size() - at);
      dtmf_rx(rx, samples.data() + at, static_cast<int>(n));
    }
    dtmf_rx_free(rx);
    run.cpu_seconds = ThreadCpuSeconds() - start;
    return run;
  }

 private:
  // Static, because the C library takes a plain function pointer; the string arrives as `user`.
  static void OnDigits(void* user, const char* digits, int length) {
    static_cast<std::string*>(user)->append(digits,
                                            static_cast<size_t>(length));
  }
};

}  // namespace

std::unique_ptr<CompareDecoder> MakeSpanDspDecoder() {
  return std::make_unique<SpanDspDecoder>();
}

}  // namespace bw
