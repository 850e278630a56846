// Sound cards for the benchmarks: a playback card that discards what it
// plays, paced in the loop's time, and a capture card whose buffers are
// full again as soon as they are given back. Each may insist on one rate,
// as many USB cards do, so that conversion is part of what is measured.
#pragma once

#include <cmath>
#include <cstring>
#include <deque>
#include <random>
#include <vector>

#include "platform/wave/PacedWaveOut.h"
#include "platform/wave/WaveInDevice.h"

namespace bw {

// A card that discards what it plays and runs only `rate` (0: any).
class BenchOutputCard final : public PacedWaveOut {
 public:
  explicit BenchOutputCard(uint32_t rate) : rate_(rate) {}
  ~BenchOutputCard() override { Close(); }
  Status Open(const WaveFormat& f, bool mapping, MessageLoop& loop) override {
    return PacedWaveOut::Open(rate_ ? WaveFormat::Pcm(rate_) : f, mapping,
                              loop);
  }

 protected:
  Status OpenSink(const WaveFormat&) override { return Status::Ok(); }
  void Consume(std::span<const std::byte>) override {}
  void CloseSink() override {}

 private:
  uint32_t rate_;
};

// A card that records only `rate` (0: any) and has each buffer full again
// as soon as it is given back: a noisy 1 kHz tone, no key in it.
class BenchInputCard final : public WaveInDevice {
 public:
  explicit BenchInputCard(uint32_t rate) : rate_(rate) {}
  Status Open(const WaveFormat& f, bool, MessageLoop&) override {
    format_ = rate_ ? WaveFormat::Pcm(rate_) : f;
    open_ = true;
    return Status::Ok();
  }
  WaveFormat Format() const override { return format_; }
  // The card's own work (a copy of ready samples) is kept out of the way:
  // ten buffers of signal, copied whole.
  Status AddBuffer(WaveInBuffer&& b) override {
    const size_t n = b.data.size() / 2;
    if (signal_.empty()) {
      std::mt19937 random(7);
      std::normal_distribution<double> noise(0, 1500);
      signal_.resize(10 * n);
      for (size_t i = 0; i < signal_.size(); ++i) {
        signal_[i] = static_cast<int16_t>(
            6000 * std::sin(2 * M_PI * 1000 * i / format_.samples_per_sec) +
            noise(random));
      }
    }
    std::memcpy(b.data.data(), signal_.data() + at_, 2 * n);
    at_ = (at_ + n) % signal_.size();
    b.recorded = static_cast<int>(2 * n);
    returned_.push_back(std::move(b));
    return Status::Ok();
  }
  Status Start() override { return Status::Ok(); }
  void Reset() override {}
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  bool TakeReturned(WaveInBuffer& out) override {
    if (returned_.empty()) return false;
    out = std::move(returned_.front());
    returned_.pop_front();
    return true;
  }

 private:
  uint32_t rate_;
  WaveFormat format_;
  bool open_ = false;
  std::vector<int16_t> signal_;
  size_t at_ = 0;
  std::deque<WaveInBuffer> returned_;
};

}  // namespace bw
