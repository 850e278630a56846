#include "audio/RateConverter.h"

#include <soxr.h>

namespace bw {

Result<std::unique_ptr<RateConverter>> RateConverter::Create(int from_rate,
                                                             int to_rate) {
  if (from_rate <= 0 || to_rate <= 0)
    return Status::Failure("kWaveFormatNotSupported");
  soxr_error_t error = nullptr;
  soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
  io.flags |= SOXR_NO_DITHER;  // silence stays silent
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_MQ, 0);
  soxr_t handle =
      soxr_create(from_rate, to_rate, 1, &error, &io, &quality, nullptr);
  if (error || !handle)
    return Status::Failure("kConverterFailed", error ? error : "");
  return std::unique_ptr<RateConverter>(
      new RateConverter(handle, from_rate, to_rate));
}

void RateConverter::SoxrDelete::operator()(soxr* handle) const {
  soxr_delete(handle);
}

size_t RateConverter::MaxOutput(size_t in_samples) const {
  return in_samples * static_cast<size_t>(to_) / static_cast<size_t>(from_) +
         64;
}

void RateConverter::Convert(std::span<const int16_t> in,
                            std::vector<int16_t>& out) {
  scratch_.resize(MaxOutput(in.size()));
  size_t used = 0, made = 0;
  soxr_process(soxr_.get(), in.data(), in.size(), &used, scratch_.data(),
               scratch_.size(), &made);
  out.insert(out.end(), scratch_.begin(),
             scratch_.begin() + static_cast<long>(made));
}

}  // namespace bw
