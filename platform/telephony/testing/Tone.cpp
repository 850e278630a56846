#include "platform/telephony/testing/Tone.h"

#include <cmath>
#include <numbers>

namespace bw {
namespace {

uint8_t Ulaw(int16_t sample) {
  constexpr int kBias = 0x84, kClip = 32635;
  int s = sample;
  const int sign = s < 0 ? 0x80 : 0;
  if (s < 0) s = -s;
  if (s > kClip) s = kClip;
  s += kBias;
  int exponent = 7;
  for (int mask = 0x4000; (s & mask) == 0 && exponent > 0; mask >>= 1) {
    --exponent;
  }
  const int mantissa = (s >> (exponent + 3)) & 0x0F;
  return static_cast<uint8_t>(~(sign | (exponent << 4) | mantissa));
}

void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put16(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

}  // namespace

std::vector<int16_t> Sine(double hz, double seconds, int rate,
                          double amplitude) {
  std::vector<int16_t> out(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<int16_t>(
        amplitude * std::sin(2 * std::numbers::pi * hz * i / rate));
  }
  return out;
}

std::string UlawWav(std::span<const int16_t> samples) {
  const auto n = static_cast<uint32_t>(samples.size());
  std::string out = "RIFF";
  Put32(out, 4 + 26 + 12 + 8 + n);
  out += "WAVEfmt ";
  Put32(out, 18);
  Put16(out, 7);     // µ-law
  Put16(out, 1);     // mono
  Put32(out, 8000);  // rate
  Put32(out, 8000);  // bytes per second
  Put16(out, 1);     // block align
  Put16(out, 8);     // bits
  Put16(out, 0);     // no extra format bytes
  out += "fact";
  Put32(out, 4);
  Put32(out, n);
  out += "data";
  Put32(out, n);
  for (int16_t s : samples) out += static_cast<char>(Ulaw(s));
  return out;
}

double LoudPitch(std::span<const int16_t> samples, int rate, double min_rms,
                 double min_seconds) {
  const size_t block = static_cast<size_t>(rate / 50);
  std::vector<double> loud;
  for (size_t start = 0; start + block <= samples.size(); start += block) {
    double sum = 0;
    for (size_t i = start; i < start + block; ++i) {
      sum += double(samples[i]) * samples[i];
    }
    if (std::sqrt(sum / block) < min_rms) continue;
    loud.insert(loud.end(), samples.begin() + start,
                samples.begin() + start + block);
  }
  if (loud.size() < min_seconds * rate) return 0;
  // The strongest frequency of the telephone band, by Goertzel's filter in
  // 2 Hz steps: a click or a lost packet moves it far less than it moves
  // a count of zero crossings.
  double best_hz = 0, best_power = -1;
  for (double hz = 200; hz <= 3600; hz += 2) {
    const double k = 2 * std::cos(2 * std::numbers::pi * hz / rate);
    double s1 = 0, s2 = 0;
    for (double x : loud) {
      const double s0 = x + k * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
    if (power > best_power) {
      best_power = power;
      best_hz = hz;
    }
  }
  return best_hz;
}

}  // namespace bw
