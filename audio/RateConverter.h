// RateConverter: streaming sample-rate conversion of 16-bit mono audio
// (libsoxr), for devices that run another rate than the station.
//
// The converter keeps a short history between calls, so consecutive blocks
// join without clicks; the first block comes out a few milliseconds short.
// Threads: one caller at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/Result.h"

struct soxr;

namespace bw {

class RateConverter {
 public:
  static Result<std::unique_ptr<RateConverter>> Create(int from_rate,
                                                       int to_rate);
  RateConverter(const RateConverter&) = delete;
  RateConverter& operator=(const RateConverter&) = delete;

  // Converts `in` and appends the output to `out`.
  void Convert(std::span<const int16_t> in, std::vector<int16_t>& out);
  // The most samples one Convert of `in_samples` can give.
  size_t MaxOutput(size_t in_samples) const;
  int FromRate() const { return from_; }
  int ToRate() const { return to_; }

 private:
  struct SoxrDelete {
    void operator()(soxr* handle) const;
  };
  RateConverter(soxr* handle, int from, int to)
      : soxr_(handle), from_(from), to_(to) {}
  std::unique_ptr<soxr, SoxrDelete> soxr_;
  int from_, to_;
  std::vector<int16_t> scratch_;
};

}  // namespace bw
