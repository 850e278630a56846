#include "audio/BlockFormatConverter.h"

#include "audio/RateConverter.h"

namespace bw {

Result<std::unique_ptr<BlockFormatConverter>> BlockFormatConverter::Create(
    int from_rate, int to_rate) {
  std::unique_ptr<RateConverter> rate;
  if (from_rate != to_rate) {
    auto made = RateConverter::Create(from_rate, to_rate);
    if (!made.IsOk()) return made.Error();
    rate = std::move(*made);
  } else if (from_rate <= 0) {
    // Equal rates bypass RateConverter::Create, so a zero or negative rate has to be refused here.
    return Status::Failure("kConverterFailed", std::to_string(from_rate));
  }
  return std::unique_ptr<BlockFormatConverter>(
      new BlockFormatConverter(from_rate, to_rate, std::move(rate)));
}

BlockFormatConverter::BlockFormatConverter(int from, int to,
                                           std::unique_ptr<RateConverter> rate)
    : from_(from), to_(to), rate_(std::move(rate)) {}

// Defined here because unique_ptr needs the complete RateConverter to delete it.
BlockFormatConverter::~BlockFormatConverter() = default;

void BlockFormatConverter::Convert(std::span<const int16_t> in,
                                   std::vector<int16_t>& out) {
  in_total_ += in.size();
  if (!rate_) {
    out.insert(out.end(), in.begin(), in.end());
    out_total_ += in.size();
    return;
  }
  // The caller's vector may already hold samples; only the growth counts.
  const size_t before = out.size();
  rate_->Convert(in, out);
  out_total_ += out.size() - before;
}

void BlockFormatConverter::Finish(std::vector<int16_t>& out) {
  if (!rate_) return;
  // The converter holds back its filter's delay; silence pushes it out.
  // Stop at the stream's own length, so the padding is never heard.
  const uint64_t expected =
      in_total_ * static_cast<uint64_t>(to_) / static_cast<uint64_t>(from_);
  const std::vector<int16_t> silence(1024, 0);
  const size_t before = out.size();
  uint64_t made = out_total_;
  // 1000 samples from 8000 to 22050 give an expected 2756. The round limit ends the loop even if
  // silence yields no output.
  for (int round = 0; made < expected && round < 256; ++round) {
    const size_t at = out.size();
    rate_->Convert(silence, out);
    made += out.size() - at;
  }
  if (made > expected) {
    const uint64_t excess = made - expected;
    const size_t fresh = out.size() - before;
    // Only samples appended by this call can be cut, never what the caller had before.
    out.resize(out.size() -
               static_cast<size_t>(std::min<uint64_t>(excess, fresh)));
  }
  out_total_ = expected;
}

}  // namespace bw
