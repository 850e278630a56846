// NullWaveOut: an output that plays into nothing, in real (or virtual)
// time. Optionally keeps what it was given, for tests.
#pragma once

#include <vector>

#include "platform/wave/PacedWaveOut.h"

namespace bw {

class NullWaveOut final : public PacedWaveOut {
 public:
  explicit NullWaveOut(bool keep = false) : keep_(keep) {}
  ~NullWaveOut() override { Close(); }

  // Everything written since construction, when keeping.
  const std::vector<std::byte>& Kept() const { return kept_; }

 protected:
  Status OpenSink(const WaveFormat&) override { return Status::Ok(); }
  void Consume(std::span<const std::byte> data) override {
    if (keep_) kept_.insert(kept_.end(), data.begin(), data.end());
  }
  void CloseSink() override {}

 private:
  bool keep_;
  std::vector<std::byte> kept_;
};

}  // namespace bw
