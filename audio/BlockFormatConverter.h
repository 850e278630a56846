// BlockFormatConverter: brings one decoded stream of 16-bit mono samples
// from its own rate to the station's rate (libsoxr through RateConverter),
// keeping its length: after Finish the stream has given exactly
// trunc(samples in x to rate / from rate) samples. At equal rates the
// samples pass unchanged.
//
// Threads: one caller at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/Result.h"

namespace bw {

class RateConverter;

class BlockFormatConverter {
 public:
  // Fails (kConverterFailed) when libsoxr refuses the rates.
  static Result<std::unique_ptr<BlockFormatConverter>> Create(int from_rate,
                                                              int to_rate);
  ~BlockFormatConverter();
  BlockFormatConverter(const BlockFormatConverter&) = delete;
  BlockFormatConverter& operator=(const BlockFormatConverter&) = delete;

  // Converts the next part of the stream, appending to `out`.
  void Convert(std::span<const int16_t> in, std::vector<int16_t>& out);
  // Ends the stream: appends what the converter still holds.
  void Finish(std::vector<int16_t>& out);

 private:
  BlockFormatConverter(int from, int to, std::unique_ptr<RateConverter> rate);

  const int from_, to_;
  std::unique_ptr<RateConverter> rate_;  // null at equal rates
  uint64_t in_total_ = 0;
  uint64_t out_total_ = 0;
};

}  // namespace bw
