#include "speechlib/RateConverter.h"

#include <soxr.h>

namespace bw::parlerin {

void RateConverter::SoxrDelete::operator()(soxr* handle) const {
  soxr_delete(handle);
}

bool RateConverter::Open(int input_rate, int output_rate) {
  soxr_.reset();
  input_rate_ = output_rate_ = 0;
  if (input_rate <= 0 || output_rate <= 0) return false;
  input_rate_ = input_rate;
  output_rate_ = output_rate;
  if (input_rate == output_rate) return true;

  soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
  io.flags |= SOXR_NO_DITHER;
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_MQ, 0);
  const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  soxr_error_t error = nullptr;
  soxr_.reset(
      soxr_create(input_rate, output_rate, 1, &error, &io, &quality, &runtime));
  if (error != nullptr || soxr_ == nullptr) {
    soxr_.reset();
    input_rate_ = output_rate_ = 0;
    return false;
  }
  return true;
}

bool RateConverter::Process(std::span<const int16_t> in,
                            std::vector<int16_t>& out) {
  if (input_rate_ == 0) return false;
  if (soxr_ == nullptr) {
    out.insert(out.end(), in.begin(), in.end());
    return true;
  }
  if (in.empty()) return true;
  return Drain(in.data(), in.size(), out);
}

bool RateConverter::Flush(std::vector<int16_t>& out) {
  if (input_rate_ == 0) return false;
  if (soxr_ == nullptr) return true;
  return Drain(nullptr, 0, out);  // null input: the end of the stream
}

bool RateConverter::Drain(const int16_t* in, size_t length,
                          std::vector<int16_t>& out) {
  // Room for this input's share of output plus what the filter may still
  // hold; a flush loops until the converter gives nothing more.
  const size_t room =
      length * static_cast<size_t>(output_rate_) / input_rate_ + 1024;
  for (;;) {
    const size_t start = out.size();
    out.resize(start + room);
    size_t used = 0;
    size_t made = 0;
    const soxr_error_t error = soxr_process(soxr_.get(), in, length, &used,
                                            out.data() + start, room, &made);
    out.resize(start + made);
    if (error != nullptr) return false;
    if (in != nullptr) {
      in += used;
      length -= used;
      if (length == 0) return true;
      if (used == 0 && made == 0) return false;  // no progress
    } else if (made < room) {
      return true;  // flushed
    }
  }
}

}  // namespace bw::parlerin
