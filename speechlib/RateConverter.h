// RateConverter: 16-bit mono samples from the engine's rate to the host's,
// as one continuous stream (libsoxr, no dither, so the same input always
// gives the same output). Output sample n stands for the input instant
// n / output rate: the filter delay is already taken out.
//
// Threads: one thread at a time. Not copyable.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct soxr;

namespace bw::parlerin {

class RateConverter {
 public:
  RateConverter() = default;
  RateConverter(const RateConverter&) = delete;
  RateConverter& operator=(const RateConverter&) = delete;

  // Prepares a conversion; equal rates pass samples through unchanged.
  // False when the converter cannot be made (rates out of range).
  bool Open(int input_rate, int output_rate);

  // Appends to `out` what `in` converts to so far (may be nothing yet).
  // False on a converter failure.
  bool Process(std::span<const int16_t> in, std::vector<int16_t>& out);

  // Ends the stream: appends what the filter still holds.
  bool Flush(std::vector<int16_t>& out);

  int InputRate() const { return input_rate_; }
  int OutputRate() const { return output_rate_; }

 private:
  bool Drain(const int16_t* in, size_t length, std::vector<int16_t>& out);

  struct SoxrDelete {
    void operator()(soxr* handle) const;
  };

  int input_rate_ = 0;
  int output_rate_ = 0;
  std::unique_ptr<soxr, SoxrDelete> soxr_;  // null while passing through
};

}  // namespace bw::parlerin
