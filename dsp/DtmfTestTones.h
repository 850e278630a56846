// Test signals for the DTMF tests: sums of sine tones and silence, built
// sample by sample at one rate.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numbers>
#include <vector>

namespace bw {

struct TestTone {
  double hz;
  double amplitude;
};

// The row and column tones of `key` at `amplitude` each, `offset` as a
// fraction of each frequency (0.015 = 1.5 % high).
inline std::vector<TestTone> KeyTones(char key, double amplitude = 6000,
                                      double offset = 0) {
  static const char kKeys[] = "123A456B789C*0#D";
  static const double kRows[] = {697, 770, 852, 941};
  static const double kColumns[] = {1209, 1336, 1477, 1633};
  for (int i = 0; i < 16; ++i) {
    if (kKeys[i] == key) {
      return {{kRows[i / 4] * (1 + offset), amplitude},
              {kColumns[i % 4] * (1 + offset), amplitude}};
    }
  }
  return {};
}

class TestSignal {
 public:
  explicit TestSignal(int rate) : rate_(rate) {}

  int Samples(double ms) const { return static_cast<int>(rate_ * ms / 1000); }

  TestSignal& Tones(const std::vector<TestTone>& tones, int samples) {
    for (int i = 0; i < samples; ++i) {
      double v = 0;
      for (const TestTone& t : tones) {
        v += t.amplitude * std::sin(2 * std::numbers::pi * t.hz * i / rate_);
      }
      samples_.push_back(static_cast<int16_t>(v));
    }
    return *this;
  }
  TestSignal& Key(char key, int samples, double amplitude = 6000) {
    return Tones(KeyTones(key, amplitude), samples);
  }
  TestSignal& Silence(int samples) {
    samples_.insert(samples_.end(), samples, 0);
    return *this;
  }

  const std::vector<int16_t>& samples() const { return samples_; }

 private:
  int rate_;
  std::vector<int16_t> samples_;
};

}  // namespace bw
