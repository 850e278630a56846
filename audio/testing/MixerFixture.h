// Test fixture pieces for code that plays through an OutputMixer: a
// virtual-time loop whose handler routes device completions to the mixer
// and records every other message, a log that keeps its entries, and a
// null device that keeps what it played.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "audio/OutputMixer.h"
#include "platform/ActivityLog.h"
#include "platform/MessageIds.h"
#include "platform/VirtualTimeLoop.h"
#include "platform/testing/LogRecorder.h"
#include "platform/wave/PacedWaveOut.h"

namespace bw {

// A paced device that appends what it plays to a vector the test owns, so
// the audio outlives the device. `force_rate` stands for a card that runs
// only one rate (0: any).
class KeepingWaveOut final : public PacedWaveOut {
 public:
  KeepingWaveOut(std::vector<std::byte>& sink, uint32_t force_rate)
      : sink_(sink), force_rate_(force_rate) {}
  ~KeepingWaveOut() override { Close(); }
  Status Open(const WaveFormat& format, bool allow_mapping,
              MessageLoop& loop) override {
    WaveFormat f = format;
    if (force_rate_ && force_rate_ != f.samples_per_sec) {
      if (!allow_mapping) return Status::Failure("kWaveFormatNotSupported");
      f = WaveFormat::Pcm(force_rate_);
    }
    return PacedWaveOut::Open(f, allow_mapping, loop);
  }

 protected:
  Status OpenSink(const WaveFormat&) override { return Status::Ok(); }
  void Consume(std::span<const std::byte> data) override {
    sink_.insert(sink_.end(), data.begin(), data.end());
  }
  void CloseSink() override {}

 private:
  std::vector<std::byte>& sink_;
  uint32_t force_rate_;
};

class MixerFixture : public ::testing::Test {
 protected:
  static constexpr int kRate = 11025;
  static constexpr int kBlock = 2204;  // bytes of 100 ms at 11025 Hz
  static constexpr int kBlockSamples = kBlock / 2;

  MixerFixture() {
    loop_.SetHandler([this](const Message& m) {
      if (m.id == MM_WOM_DONE) {
        if (mixer_.OwnsBuffer(m.lparam)) mixer_.OnBufferDone(m.lparam);
        return;
      }
      messages_.push_back(m);
    });
  }

  // Opens the mixer on a null device that keeps what it plays.
  void OpenMixer(int buffers = 3) {
    mixer_.Open(0, kRate, buffers);
    ASSERT_TRUE(mixer_.IsRunning());
  }

  // The samples the device has been given so far.
  std::vector<int16_t> Played() const {
    std::vector<int16_t> out(played_.size() / 2);
    if (!out.empty()) std::memcpy(out.data(), played_.data(), out.size() * 2);
    return out;
  }

  int CountMessages(uint32_t id, uintptr_t wparam) const {
    int n = 0;
    for (const Message& m : messages_) n += m.id == id && m.wparam == wparam;
    return n;
  }

  static std::vector<std::byte> Constant(int16_t value, int samples) {
    std::vector<int16_t> s(samples, value);
    std::vector<std::byte> b(s.size() * 2);
    std::memcpy(b.data(), s.data(), b.size());
    return b;
  }

  VirtualTimeLoop loop_;
  ActivityLog log_{loop_};
  LogRecorder kept_log_{log_};
  std::vector<Message> messages_;  // before the mixer: it posts while dying
  std::vector<std::byte> played_;
  uint32_t force_rate_ = 0;  // set before OpenMixer
  bool device_missing_ = false;
  OutputMixer mixer_{kTransmitMixer, false, loop_, log_,
                     [this](int) -> std::unique_ptr<WaveOutDevice> {
                       if (device_missing_) return nullptr;
                       return std::make_unique<KeepingWaveOut>(played_,
                                                               force_rate_);
                     }};
};

}  // namespace bw
