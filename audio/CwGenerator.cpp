#include "audio/CwGenerator.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <span>

namespace bw {

namespace {

// Characters 32 (space) to 93 ("]"), after upper-casing. "" = no elements.
constexpr const char* kMorse[] = {
    "",       "",       "",      "-....-", "",       "",
    ".-...",  "",  // space ! " # $ % & '
    "",       "",       "",      "",       "--..--", "-....-",
    ".-.-.-", "-..-.",  // ( ) * + , - . /
    "-----",  ".----",  "..---", "...--",  "....-",  ".....",
    "-....",  "--...",  // 0-7
    "---..",  "----.",  "",      "",       "",       "-...-",
    "",       "..--..",  // 8 9 : ; < = > ?
    ".-.-",   ".-",     "-...",  "-.-.",   "-..",    ".",
    "..-.",   "--.",  // @ A-G
    "....",   "..",     ".---",  "-.-",    ".-..",   "--",
    "-.",     "---",  // H-O
    ".--.",   "--.-",   ".-.",   "...",    "-",      "..-",
    "...-",   ".--",                                      // P-W
    "-..-",   "-.--",   "--..",  "",       "-..-.",  "",  // X Y Z [ \ ]
};
// Code indexes the table with upper - 32, so it needs exactly one entry per character from 32 to
// 93.
static_assert(std::size(kMorse) == 93 - 32 + 1);

constexpr double kQuarterTurn = 1.57079632675;
constexpr double kFullTurn = 6.283185307;

// Views the samples without copying, so the vector must stay unchanged while the result is in use.
std::span<const std::byte> Bytes(const std::vector<int16_t>& samples) {
  return std::as_bytes(std::span(samples));
}

}  // namespace

std::vector<int16_t> ShapedTone(int length, double samples_per_cycle,
                                double rise) {
  std::vector<int16_t> tone(std::max(length, 0));
  const int ramp = static_cast<int>(rise);  // trunc(r)
  for (int i = 0; i < length; ++i) {
    double amplitude = 16384;
    if (rise != 0 && i < ramp) {
      amplitude = std::sin(i / rise * kQuarterTurn) * 16384;
    } else if (rise != 0 && (length - 1 - i) < ramp) {
      amplitude = std::sin((length - 1 - i) / rise * kQuarterTurn) * 16384;
    }
    tone[i] = static_cast<int16_t>(
        std::trunc(std::sin(i / samples_per_cycle * kFullTurn) * amplitude));
  }
  return tone;
}

CwGenerator::CwGenerator(MessageLoop& loop) : queue_(loop) {
  Configure(0, 0, 0, kDefaultRate);
}

const char* CwGenerator::Code(char c) {
  // The cast matters where char is signed: toupper is undefined for negative values other than
  // EOF.
  const int upper = std::toupper(static_cast<unsigned char>(c));
  if (upper < 32 || upper > 93) return nullptr;
  return kMorse[upper - 32];
}

void CwGenerator::Configure(int speed, int pitch, int envelope,
                            int sample_rate) {
  // Zero keeps the stored value; so does a negative one, which no dialog
  // gives but a hand-edited store might.
  if (speed > 0) speed_ = speed;
  if (pitch > 0) pitch_ = pitch;
  if (envelope > 0) envelope_ = envelope;
  if (sample_rate > 0) rate_ = sample_rate;
  const double per_cycle = static_cast<double>(rate_) / pitch_;
  const int unit = std::max(1, static_cast<int>(rate_ / (speed_ * 0.8)));
  double rise = envelope_ * rate_ * 1e-6;
  if (rise >= unit * 0.5) rise = unit * 0.5;

  dit_ = ShapedTone(unit, per_cycle, rise);
  dit_.resize(2 * static_cast<size_t>(unit), 0);
  dah_ = ShapedTone(3 * unit, per_cycle, rise);
  dah_.resize(4 * static_cast<size_t>(unit), 0);
  gap_.assign(2 * static_cast<size_t>(unit), 0);
}

template <typename Sink>
void CwGenerator::ForEachBuffer(std::string_view text, Sink sink) const {
  for (char c : text) {
    const char* code = Code(c);
    if (!code) continue;
    for (const char* e = code; *e; ++e) sink(*e == '.' ? dit_ : dah_);
    // Also sent for characters without elements. In "E E" the silence between tones is 1 unit from
    // the dit, 2 from this gap and 2 from the space's own.
    sink(gap_);
  }
}

std::vector<int16_t> CwGenerator::Render(std::string_view text) const {
  std::vector<int16_t> out;
  ForEachBuffer(text, [&out](const std::vector<int16_t>& b) {
    out.insert(out.end(), b.begin(), b.end());
  });
  return out;
}

void CwGenerator::Send(std::string_view text, OutputMixer& mixer, int channel) {
  ForEachBuffer(
      text, [this](const std::vector<int16_t>& b) { queue_.Append(Bytes(b)); });
  queue_.Start(mixer, channel);
}

}  // namespace bw
