#include "bench/dtmf/DtmfCorpus.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace bw {

namespace {

constexpr double kToneAmplitude = 3000;
// Row by row, in step with the two frequency tables: index 14 is '#', row 14 / 4 = 3 (941 Hz) and
// column 14 % 4 = 2 (1477 Hz).
constexpr char kKeys[] = "123A456B789C*0#D";
constexpr double kRows[] = {697, 770, 852, 941};
constexpr double kColumns[] = {1209, 1336, 1477, 1633};
constexpr int kRepeats = 10;
constexpr int kLeadMs = 300;
constexpr int kTailMs = 500;

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

int16_t Saturate(double v) {
  // Clamped before the cast, because converting an out-of-range double to an integer is undefined.
  return static_cast<int16_t>(std::clamp(std::trunc(v), -32768.0, 32767.0));
}

}  // namespace

std::vector<DtmfCondition> CorpusConditions() {
  std::vector<DtmfCondition> all;
  uint32_t seed = 100;
  for (int ms :
       {20, 25, 30, 35, 40, 50, 60, 70, 80, 90, 100, 120, 150, 200, 250}) {
    DtmfCondition c;
    c.group = "Tone length (pauses 250 ms)";
    c.label = std::to_string(ms) + " ms";
    c.tone_ms = ms;
    c.seed = ms < 40 ? 900 + ms : ++seed;  // the later rows keep their draw
    all.push_back(c);
  }
  for (int ms : {40, 50, 60, 70, 80, 90, 100, 120, 150, 200, 250}) {
    DtmfCondition c;
    c.group = "Pause length (tones 250 ms)";
    c.label = std::to_string(ms) + " ms";
    c.pause_ms = ms;
    c.seed = ++seed;
    all.push_back(c);
  }
  for (int snr : {30, 24, 18, 15, 12, 9, 6, 3, 0}) {
    DtmfCondition c;
    c.group = "White noise (tones and pauses 250 ms)";
    c.label = std::to_string(snr) + " dB";
    c.snr_db = snr;
    c.seed = ++seed;
    all.push_back(c);
  }
  for (int twist : {-8, -6, -4, -2, 0, 2, 4, 6, 8}) {
    DtmfCondition c;
    c.group = "Twist, column above row (tones and pauses 250 ms)";
    c.label = Format("%+.0f dB", twist);
    c.twist_db = twist;
    c.seed = ++seed;
    all.push_back(c);
  }
  for (double offset : {-3.5, -1.5, 0.0, 1.5, 3.5}) {
    DtmfCondition c;
    c.group = "Frequency offset of both tones (tones and pauses 250 ms)";
    c.label = Format("%+.1f %%", offset);
    c.offset = offset / 100;
    c.seed = ++seed;
    all.push_back(c);
  }
  for (int ms : {30, 35, 40, 50, 60}) {
    DtmfCondition c;
    c.group = "Tones and pauses of the same length";
    c.label = std::to_string(ms) + " ms";
    c.tone_ms = ms;
    c.pause_ms = ms;
    c.seed = 1000 + ms;
    all.push_back(c);
  }
  return all;
}

RenderedCondition RenderCondition(const DtmfCondition& c, int rate) {
  // Nothing drawn from this generator depends on the rate, so every rate gets the same keys and
  // phases.
  std::mt19937 rng(c.seed);
  std::vector<int> order;
  for (int r = 0; r < kRepeats; ++r) {
    for (int k = 0; k < 16; ++k) order.push_back(k);
  }
  std::shuffle(order.begin(), order.end(), rng);
  std::uniform_real_distribution<double> phase(0, 2 * std::numbers::pi);

  // Half the twist goes to each tone, in opposite directions: at 8 dB the gains are 0.63 and 1.58,
  // a ratio of 8 dB.
  const double row_gain = std::pow(10.0, -c.twist_db / 40);
  const double column_gain = std::pow(10.0, c.twist_db / 40);
  const auto samples_of = [rate](int ms) {
    // Rounds down: 50 ms at 11025 Hz is 551 samples.
    return static_cast<int>(int64_t{rate} * ms / 1000);
  };
  RenderedCondition out;
  out.samples.assign(samples_of(kLeadMs), 0);
  for (int k : order) {
    out.keys += kKeys[k];
    const double row_hz = kRows[k / 4] * (1 + c.offset);
    const double column_hz = kColumns[k % 4] * (1 + c.offset);
    const double row_phase = phase(rng);
    const double column_phase = phase(rng);
    const int n = samples_of(c.tone_ms);
    for (int i = 0; i < n; ++i) {
      const double t = static_cast<double>(i) / rate;
      out.samples.push_back(Saturate(
          kToneAmplitude * row_gain *
              std::sin(2 * std::numbers::pi * row_hz * t + row_phase) +
          kToneAmplitude * column_gain *
              std::sin(2 * std::numbers::pi * column_hz * t + column_phase)));
    }
    out.samples.insert(out.samples.end(), samples_of(c.pause_ms), 0);
  }
  out.samples.insert(out.samples.end(), samples_of(kTailMs), 0);
  if (std::isfinite(c.snr_db)) {
    // A sine of amplitude A has power A²/2. Without twist the pair gives 9,000,000, so 12 dB means
    // a sigma of about 754.
    const double signal_power = (std::pow(kToneAmplitude * row_gain, 2) +
                                 std::pow(kToneAmplitude * column_gain, 2)) /
                                2;
    AddWhiteNoise(out.samples, rate, NoiseSigmaFor(signal_power, c.snr_db),
                  c.seed * 7919);
  }
  return out;
}

void AddWhiteNoise(std::vector<int16_t>& samples, int rate, double sigma,
                   uint32_t seed) {
  std::mt19937 rng(seed);
  // `sigma` holds for 8000 Hz. Scaling by the root of the rate keeps the noise density per hertz
  // equal; at 22050 Hz the factor is 1.66.
  std::normal_distribution<double> noise(0, sigma * std::sqrt(rate / 8000.0));
  for (int16_t& v : samples) v = Saturate(v + noise(rng));
}

double NoiseSigmaFor(double signal_power, double snr_db) {
  return std::sqrt(signal_power / std::pow(10.0, snr_db / 10));
}

double ActivePower(const std::vector<int16_t>& samples) {
  double sum = 0;
  int64_t n = 0;
  for (int16_t v : samples) {
    // Skips quiet samples so that pauses in speech do not pull the mean down.
    if (std::abs(v) > 327) {
      sum += static_cast<double>(v) * v;
      ++n;
    }
  }
  return n ? sum / static_cast<double>(n) : 0;
}

}  // namespace bw
