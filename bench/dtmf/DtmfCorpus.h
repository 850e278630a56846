// The corpus the DTMF decoders are compared on: conditions of sixteen keys
// in shuffled order (each key ten times), with the tone and pause lengths,
// white noise, twist and frequency offset of the condition. A condition is
// drawn once (key order, tone phases) and rendered at any rate, so every
// decoder hears the same keys.
//
// Levels: each tone at amplitude 3000 (-20.8 dBFS) before twist. Twist is
// the column tone's level above the row tone's, in dB, split evenly between
// the two. Noise is white with the density that gives the condition's
// signal-to-noise ratio in the band 0-4000 Hz, whatever the rate.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace bw {

struct DtmfCondition {
  std::string group;  // the table it belongs to
  std::string label;  // its row in that table
  int tone_ms = 250;
  int pause_ms = 250;
  double snr_db = std::numeric_limits<double>::infinity();  // no noise
  double twist_db = 0;
  double offset = 0;  // of both tones, as a fraction of the frequency
  uint32_t seed = 1;
};

// Every condition of the comparison, grouped, each with its own seed.
std::vector<DtmfCondition> CorpusConditions();

struct RenderedCondition {
  std::string keys;  // what was sent, in order
  std::vector<int16_t> samples;
};

RenderedCondition RenderCondition(const DtmfCondition& condition, int rate);

// Adds white noise of standard deviation `sigma` (at 8000 Hz; scaled so the
// density per hertz is the same at every rate), saturating at 16 bits.
void AddWhiteNoise(std::vector<int16_t>& samples, int rate, double sigma,
                   uint32_t seed);

// The noise sigma at 8000 Hz that lies `snr_db` below `signal_power`.
double NoiseSigmaFor(double signal_power, double snr_db);

// Mean power of samples whose magnitude exceeds 1 % of full scale (the
// pauses of speech left out).
double ActivePower(const std::vector<int16_t>& samples);

}  // namespace bw
