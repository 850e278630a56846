#include "dsp/GoertzelDtmfDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace bw {

namespace {

constexpr std::array<double, 8> kToneHz = {697,  770,  852,  941,
                                           1209, 1336, 1477, 1633};
constexpr int kRows = 4;
constexpr char kKeys[4][5] = {"123A", "456B", "789C", "*0#D"};

constexpr double kBlockSeconds = 0.004;
constexpr int kMinRate = 4000;
constexpr double kMinAmplitude = 100;
constexpr double kOtherTonesRatio = 10;  // 10 dB
constexpr double kBandShare = 0.5;  // of the look's energy, in the two tones
// Nothing else in 300-3400 Hz may come within 10 dB of the weaker tone.
constexpr double kClutterRatio = 0.1;
constexpr double kClutterBottomHz = 300;
constexpr double kClutterTopHz = 3400;
constexpr double kSteadyRatio = 0.4;       // 4 dB
constexpr double kHarmonicRatio = 0.1;     // 10 dB
constexpr double kReleaseDropRatio = 0.1;  // 10 dB
constexpr int kConfirmLooks = 2;
constexpr int kReleaseLooks = 3;
// A row's second harmonic this close to the key's column tone cannot be
// told from it ("2": 2 x 697 Hz lies 58 Hz from 1336 Hz) ...
constexpr double kHarmonicNearColumnHz = 100;
// ... so that column must stay 2 % off the row's octave (the keys have 4 %
// or more; tones off frequency in opposite directions by 1 % each still
// pass).
constexpr double kOctaveMargin = 0.02;
// The down-sampling filter: cut-off and length per step of decimation.
constexpr double kFilterCutoffHz = 3600;
constexpr int kTapsPerStep = 10;

double DbRatio(float db) { return std::pow(10.0, db / 10.0); }

// Four floats worked on at once (SSE, NEON), where the compiler can.
typedef float Lanes __attribute__((vector_size(16)));

Lanes Load(const float* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void Store(Lanes v, float* p) { std::memcpy(p, &v, sizeof v); }

typedef int16_t Shorts __attribute__((vector_size(8)));
typedef int32_t Ints __attribute__((vector_size(16)));
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "HalveRate reads pairs of samples as one 32-bit value");
typedef double Pair __attribute__((vector_size(16)));

Pair LoadPair(const double* p) {
  Pair v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// `n` samples as floats.
void ToFloat(const int16_t* in, size_t n, float* out) {
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    Shorts v;
    std::memcpy(&v, in + i, sizeof v);
    Store(__builtin_convertvector(v, Lanes), out + i);
  }
  for (; i < n; ++i) out[i] = in[i];
}

// Plain complex product and squared magnitude: the library's own also look
// after infinities and overflow, at many times the cost, which values from
// 16-bit samples never need.
using Complex = std::complex<double>;

Complex Mul(Complex a, Complex b) {
  return {a.real() * b.real() - a.imag() * b.imag(),
          a.real() * b.imag() + a.imag() * b.real()};
}

double Norm(Complex a) { return a.real() * a.real() + a.imag() * a.imag(); }

}  // namespace

void GoertzelDtmfDecoder::Init(int rate, int /*samples_per_block*/,
                               float tolerance_pct, float twist_db,
                               float sn_db) {
  *this = GoertzelDtmfDecoder();  // everything heard before is forgotten
  if (rate < kMinRate) return;
  decimation_ = std::max(1, rate / 8000);
  work_rate_ = static_cast<double>(rate) / decimation_;
  block_length_ =
      std::max(1, static_cast<int>(work_rate_ * kBlockSeconds + 0.5));
  look_length_ = block_length_ * kLookBlocks;

  if (decimation_ == 2) {
    // 1 4 6 4 1: a fourfold zero at the old Nyquist frequency puts what
    // would fold onto the tones (9.4 to 10.4 kHz at 22050 Hz) 49 dB down
    // or more, for 1 dB lost at 1633 Hz; and costs next to nothing.
    even_.assign(2, 0.0f);
    odd_.assign(2, 0.0f);
    filter_delay_ = 2;
  } else if (decimation_ > 2) {
    // Windowed sinc (Hamming), unity gain at 0 Hz.
    const int n = kTapsPerStep * decimation_ + 1;
    taps_.resize(n);
    const double fc = std::min(kFilterCutoffHz, 0.45 * work_rate_) / rate;
    double sum = 0;
    for (int i = 0; i < n; ++i) {
      const double t = i - (n - 1) / 2.0;
      const double sinc = t == 0 ? 2 * fc
                                 : std::sin(2 * std::numbers::pi * fc * t) /
                                       (std::numbers::pi * t);
      const double w =
          0.54 - 0.46 * std::cos(2 * std::numbers::pi * i / (n - 1));
      taps_[i] = static_cast<float>(sinc * w);
      sum += taps_[i];
    }
    for (float& tap : taps_) tap = static_cast<float>(tap / sum);
    // Whole vectors: zeros in front, on the oldest samples.
    taps_.insert(taps_.begin(), (4 - taps_.size() % 4) % 4, 0.0f);
    filter_in_.assign(taps_.size() - 1, 0.0f);
    next_output_ = filter_in_.size() + decimation_ - 1;
    filter_delay_ = (n - 1) / 2;
  }

  for (int k = 0; k < kTones; ++k) {
    const double w = 2 * std::numbers::pi * kToneHz[k] / work_rate_;
    coefficient_[k] = static_cast<float>(2 * std::cos(w));
    back_re_[k] = std::cos(w);  // e^{-iw}
    back_im_[k] = -std::sin(w);
    advance_re_[k] = std::cos(w * block_length_);  // e^{-iwS}
    advance_im_[k] = -std::sin(w * block_length_);
    // e^{-iw(S-1)}: each block's sum from its own first sample.
    phase_re_[k] = std::cos(w * (block_length_ - 1));
    phase_im_[k] = -std::sin(w * (block_length_ - 1));
  }
  recent_.assign(2 * look_length_, 0.0f);
  windowed_.assign(look_length_, 0.0f);
  // Probes 1.5 bins apart from 300 Hz up: a sinusoid anywhere lies within
  // 0.75 bins of one (3.3 dB down at most, Hann-windowed).
  const double top = std::min(kClutterTopHz, 0.95 * work_rate_ / 2);
  for (double hz = kClutterBottomHz; hz < top;
       hz += 1.5 * work_rate_ / look_length_) {
    probe_hz_.push_back(hz);
    probe_coefficient_.push_back(Coefficient(hz));
  }
  probe_chosen_.resize(probe_hz_.size());
  probe_power_.resize(probe_hz_.size());
  hann_.resize(look_length_);
  for (int i = 0; i < look_length_; ++i) {
    hann_[i] = static_cast<float>(
        0.5 - 0.5 * std::cos(2 * std::numbers::pi * (i + 0.5) / look_length_));
  }
  SetThresholds(tolerance_pct, twist_db, sn_db);
  active_ = true;
}

void GoertzelDtmfDecoder::SetThresholds(float tolerance_pct, float twist_db,
                                        float sn_db) {
  const double tolerance = tolerance_pct * 0.01;
  for (int k = 0; k < kTones; ++k) {
    // The turn from block to block of a tone `tolerance` off frequency;
    // past a quarter turn the tangent would fold over.
    const double turn = 2 * std::numbers::pi * tolerance * kToneHz[k] *
                        block_length_ / std::max(work_rate_, 1.0);
    max_turn_tangent_[k] = turn >= 0 && turn < std::numbers::pi / 2
                               ? std::tan(turn)
                           : turn >= std::numbers::pi / 2 ? HUGE_VAL
                                                          : -1;
  }
  twist_limit_ = DbRatio(twist_db);
  sn_factor_ = DbRatio(sn_db);
}

std::vector<DtmfKey> GoertzelDtmfDecoder::Feed(
    std::span<const int16_t> samples) {
  std::vector<DtmfKey> keys;
  if (!active_) return keys;
  constexpr size_t kPiece = 4096;
  while (!samples.empty()) {
    const std::span<const int16_t> piece =
        samples.first(std::min(samples.size(), kPiece));
    samples = samples.subspan(piece.size());
    scratch_.clear();
    if (decimation_ == 1) {
      scratch_.resize(piece.size());
      ToFloat(piece.data(), piece.size(), scratch_.data());
    } else if (decimation_ == 2) {
      HalveRate(piece);
    } else {
      // filter_in_: the last taps - 1 samples before this piece, then it.
      const size_t n = taps_.size();
      const size_t had = filter_in_.size();
      filter_in_.resize(had + piece.size());
      ToFloat(piece.data(), piece.size(), filter_in_.data() + had);
      size_t newest = next_output_;
      for (; newest < filter_in_.size(); newest += decimation_) {
        const float* h = filter_in_.data() + newest + 1 - n;  // oldest first
        Lanes sum{};
        for (size_t i = 0; i < n; i += 4)
          sum += Load(&taps_[i]) * Load(h + i);  // n: a multiple of 4
        scratch_.push_back(sum[0] + sum[1] + sum[2] + sum[3]);
      }
      const size_t drop = filter_in_.size() - (n - 1);
      filter_in_.erase(filter_in_.begin(), filter_in_.begin() + drop);
      next_output_ = newest - drop;
    }
    Analyse(scratch_.data(), scratch_.size(), keys);
  }
  return keys;
}

void GoertzelDtmfDecoder::HalveRate(std::span<const int16_t> piece) {
  // Output j is 1 4 6 4 1 over x[2j-3] ... x[2j+1]: over the odd samples
  // b[j-2], b[j-1], b[j] and the even ones a[j-1], a[j]. even_ and odd_
  // start with the two of each that came before.
  if (carried_ && !piece.empty()) {
    even_.push_back(carry_);
    odd_.push_back(piece[0]);
    piece = piece.subspan(1);
    carried_ = false;
  }
  const size_t pairs = piece.size() / 2;
  const size_t had = even_.size();
  even_.resize(had + pairs);
  odd_.resize(had + pairs);
  size_t p = 0;
  for (; p + 4 <= pairs; p += 4) {
    Ints v;  // four pairs, each as one 32-bit value (little-endian)
    std::memcpy(&v, piece.data() + 2 * p, sizeof v);
    Store(__builtin_convertvector((v << 16) >> 16, Lanes), &even_[had + p]);
    Store(__builtin_convertvector(v >> 16, Lanes), &odd_[had + p]);
  }
  for (; p < pairs; ++p) {
    even_[had + p] = piece[2 * p];
    odd_[had + p] = piece[2 * p + 1];
  }
  if (piece.size() % 2) {
    carry_ = piece.back();
    carried_ = true;
  }
  // Whole vectors only (zeros after the end), so that every output is
  // worked out the same way however the stream is cut.
  const size_t outputs = even_.size() - 2;
  const size_t padded = (outputs + 3) / 4 * 4;
  even_.resize(padded + 2, 0.0f);
  odd_.resize(padded + 2, 0.0f);
  scratch_.resize(padded);
  const float* a = even_.data();
  const float* b = odd_.data();
  for (size_t j = 0; j < padded; j += 4) {
    const Lanes y = (Load(b + j) + Load(b + j + 2)) +
                    4.0f * (Load(a + j + 1) + Load(a + j + 2)) +
                    6.0f * Load(b + j + 1);
    Store(y * (1 / 16.0f), &scratch_[j]);
  }
  scratch_.resize(outputs);
  even_.resize(outputs + 2);
  odd_.resize(outputs + 2);
  even_.erase(even_.begin(), even_.end() - 2);
  odd_.erase(odd_.begin(), odd_.end() - 2);
}

void GoertzelDtmfDecoder::Analyse(const float* samples, size_t count,
                                  std::vector<DtmfKey>& keys) {
  const size_t block = static_cast<size_t>(block_length_);
  while (count > 0) {
    if (block_fill_ == 0 && count >= 2 * block) {
      // Two whole blocks side by side: four chains of filters instead of
      // two, so that each waits less on its own last result.
      Lanes s1a{}, s1b{}, s2a{}, s2b{};  // first block
      Lanes t1a{}, t1b{}, t2a{}, t2b{};  // second block
      const Lanes ca = Load(&coefficient_[0]), cb = Load(&coefficient_[4]);
      const float* second = samples + block;
      for (size_t i = 0; i < block; ++i) {
        const Lanes x = Lanes{} + samples[i];
        const Lanes y = Lanes{} + second[i];
        const Lanes a = (x - s2a) + ca * s1a;
        const Lanes b = (x - s2b) + cb * s1b;
        const Lanes c = (y - t2a) + ca * t1a;
        const Lanes d = (y - t2b) + cb * t1b;
        s2a = s1a;
        s2b = s1b;
        t2a = t1a;
        t2b = t1b;
        s1a = a;
        s1b = b;
        t1a = c;
        t1b = d;
      }
      std::array<float, kTones> s1, s2;
      Store(s1a, &s1[0]);
      Store(s1b, &s1[4]);
      Store(s2a, &s2[0]);
      Store(s2b, &s2[4]);
      Keep(samples, block);
      EndBlock(s1, s2, keys);
      Store(t1a, &s1[0]);
      Store(t1b, &s1[4]);
      Store(t2a, &s2[0]);
      Store(t2b, &s2[4]);
      Keep(second, block);
      EndBlock(s1, s2, keys);
      samples += 2 * block;
      count -= 2 * block;
      continue;
    }
    const size_t n = std::min(count, block - static_cast<size_t>(block_fill_));
    Lanes s1a = Load(&s1_[0]), s1b = Load(&s1_[4]);
    Lanes s2a = Load(&s2_[0]), s2b = Load(&s2_[4]);
    const Lanes ca = Load(&coefficient_[0]), cb = Load(&coefficient_[4]);
    for (size_t i = 0; i < n; ++i) {
      const Lanes x = Lanes{} + samples[i];
      const Lanes a = (x - s2a) + ca * s1a;
      const Lanes b = (x - s2b) + cb * s1b;
      s2a = s1a;
      s2b = s1b;
      s1a = a;
      s1b = b;
    }
    Store(s1a, &s1_[0]);
    Store(s1b, &s1_[4]);
    Store(s2a, &s2_[0]);
    Store(s2b, &s2_[4]);
    Keep(samples, n);
    block_fill_ += static_cast<int>(n);
    samples += n;
    count -= n;
    if (block_fill_ == block_length_) {
      EndBlock(s1_, s2_, keys);
      s1_ = {};
      s2_ = {};
      block_fill_ = 0;
    }
  }
}

double GoertzelDtmfDecoder::Energy(const float* samples, size_t n) {
  // In floats: a block is short, and its sum is then kept in a double.
  Lanes sum{};
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const Lanes x = Load(samples + i);
    sum += x * x;
  }
  double energy = static_cast<double>(sum[0]) + sum[1] + sum[2] + sum[3];
  for (; i < n; ++i) energy += static_cast<double>(samples[i]) * samples[i];
  return energy;
}

void GoertzelDtmfDecoder::Keep(const float* samples, size_t n) {
  worked_ += static_cast<int64_t>(n);
  const size_t look = static_cast<size_t>(look_length_);
  if (n >= look) {
    samples += n - look;
    n = look;
  }
  // Each sample twice, a look apart: the last look lies in one piece.
  for (size_t done = 0; done < n;) {
    const size_t part = std::min(n - done, look - recent_at_);
    float* at = recent_.data() + recent_at_;
    for (size_t i = 0; i < part; ++i) at[i] = at[i + look] = samples[done + i];
    recent_at_ = recent_at_ + part == look ? 0 : recent_at_ + part;
    done += part;
  }
}

void GoertzelDtmfDecoder::EndBlock(const std::array<float, kTones>& s1,
                                   const std::array<float, kTones>& s2,
                                   std::vector<DtmfKey>& keys) {
  // The block's energy from its samples in one piece, so that the sum is
  // the same however the stream came in.
  const double energy =
      Energy(recent_.data() + recent_at_ + look_length_ - block_length_,
             static_cast<size_t>(block_length_));

  // All eight tones at once, real and imaginary parts apart.
  std::array<double, kTones>& re = block_re_[ring_at_];
  std::array<double, kTones>& im = block_im_[ring_at_];
  for (int k = 0; k < kTones; ++k) {
    const double yr = s1[k] - back_re_[k] * s2[k];
    const double yi = -back_im_[k] * s2[k];
    const double pr = phase_re_[k];
    const double pi = phase_im_[k];
    re[k] = pr * yr - pi * yi;
    im[k] = pr * yi + pi * yr;
    phase_re_[k] = pr * advance_re_[k] - pi * advance_im_[k];
    phase_im_[k] = pr * advance_im_[k] + pi * advance_re_[k];
  }
  if (ring_at_ == 0) {
    // Back onto the unit circle (one Newton step; the drift is tiny).
    for (int k = 0; k < kTones; ++k) {
      const double f = 1.5 - 0.5 * (phase_re_[k] * phase_re_[k] +
                                    phase_im_[k] * phase_im_[k]);
      phase_re_[k] *= f;
      phase_im_[k] *= f;
    }
  }
  energy_[ring_at_] = energy;
  ring_at_ = ring_at_ + 1 == kLookBlocks ? 0 : ring_at_ + 1;
  if (blocks_seen_ < kLookBlocks) ++blocks_seen_;
  if (blocks_seen_ == kLookBlocks) Look(keys);
}

GoertzelDtmfDecoder::ToneLook GoertzelDtmfDecoder::Measure(int tone) const {
  std::array<std::complex<double>, kLookBlocks> z;
  for (int m = 0, at = ring_at_; m < kLookBlocks; ++m) {
    z[m] = Complex(block_re_[at][tone], block_im_[at][tone]);
    at = at + 1 == kLookBlocks ? 0 : at + 1;
  }
  ToneLook look;
  for (int m = 1; m < kLookBlocks; ++m)
    look.turn += Mul(z[m], std::conj(z[m - 1]));
  const double turn_size = std::sqrt(Norm(look.turn));
  // Back by the turn per block: the sum is then taken at the tone's own
  // frequency. No turn at all (silence) stays at the nominal one.
  const std::complex<double> unturn =
      turn_size > 0 ? std::conj(look.turn) / turn_size : 1.0;
  std::complex<double> sum = 0;
  std::complex<double> r = 1.0;
  // Pairs of blocks (8 ms) for the steadiness: a single block is too wide
  // to keep the other group's tone out.
  double pair_sum = 0;
  double pair_min = 0;
  for (int m = 0; m < kLookBlocks; ++m, r = Mul(r, unturn)) {
    sum += Mul(z[m], r);
    if (m == 0) continue;
    const double pair = Norm(z[m - 1] + Mul(z[m], unturn));
    pair_sum += pair;
    pair_min = m == 1 ? pair : std::min(pair_min, pair);
  }
  look.power = Norm(sum);
  look.steady = pair_min >= kSteadyRatio * pair_sum / (kLookBlocks - 1);
  return look;
}

bool GoertzelDtmfDecoder::WithinTolerance(int tone,
                                          std::complex<double> turn) const {
  // |arg(turn)| <= the largest turn, without the arc tangent.
  return turn.real() > 0 &&
         std::abs(turn.imag()) <= max_turn_tangent_[tone] * turn.real();
}

double GoertzelDtmfDecoder::Frequency(int tone,
                                      std::complex<double> turn) const {
  return kToneHz[tone] +
         std::arg(turn) * work_rate_ / (2 * std::numbers::pi * block_length_);
}

void GoertzelDtmfDecoder::WindowLook() {
  const float* look = recent_.data() + recent_at_;
  for (size_t i = 0; i < windowed_.size(); ++i)
    windowed_[i] = look[i] * hann_[i];
}

float GoertzelDtmfDecoder::Coefficient(double hz) const {
  return static_cast<float>(2 *
                            std::cos(2 * std::numbers::pi * hz / work_rate_));
}

void GoertzelDtmfDecoder::WindowedPowers(const float* coefficients,
                                         size_t count, double* power) const {
  // Sixteen frequencies a pass, in four chains side by side.
  const size_t n = windowed_.size();
  for (size_t first = 0; first < count; first += 16) {
    Lanes c[4];
    for (int j = 0; j < 4; ++j) {
      for (int i = 0; i < 4; ++i) {
        const size_t f = std::min(first + 4 * j + i, count - 1);
        c[j][i] = coefficients[f];
      }
    }
    // Named, not an array, so that the chains stay in registers.
    Lanes a1{}, b1{}, c1{}, d1{}, a2{}, b2{}, c2{}, d2{};
    for (size_t i = 0; i < n; ++i) {
      const Lanes x = Lanes{} + windowed_[i];
      const Lanes a0 = (x - a2) + c[0] * a1;
      const Lanes b0 = (x - b2) + c[1] * b1;
      const Lanes c0 = (x - c2) + c[2] * c1;
      const Lanes d0 = (x - d2) + c[3] * d1;
      a2 = a1;
      b2 = b1;
      c2 = c1;
      d2 = d1;
      a1 = a0;
      b1 = b0;
      c1 = c0;
      d1 = d0;
    }
    const Lanes s1[4] = {a1, b1, c1, d1};
    const Lanes s2[4] = {a2, b2, c2, d2};
    for (int j = 0; j < 4; ++j) {
      for (int i = 0; i < 4; ++i) {
        const size_t f = first + 4 * j + i;
        if (f >= count) return;
        const double a = s1[j][i];
        const double b = s2[j][i];
        power[f] = a * a + b * b - c[j][i] * a * b;
      }
    }
  }
}

char GoertzelDtmfDecoder::Classify(int row, int column,
                                   const std::array<double, kTones>& nominal) {
  const double n = look_length_;
  const double min_power = std::pow(n * kMinAmplitude / 2, 2);
  // A tone off frequency loses some of its power at the nominal frequency,
  // never this much.
  if (nominal[row] < min_power * 0.01 || nominal[column] < min_power * 0.01)
    return 0;

  double energy = 0;
  for (double e : energy_) energy += e;
  // A cheap bound first: no sum over the blocks can exceed kLookBlocks
  // times the sum of their powers. Most looks at noise or speech end here.
  auto bound = [&](int tone) {
    double sum = 0;
    for (int m = 0; m < kLookBlocks; ++m)
      sum += block_re_[m][tone] * block_re_[m][tone] +
             block_im_[m][tone] * block_im_[m][tone];
    return kLookBlocks * sum;
  };
  const double row_bound = bound(row);
  const double column_bound = bound(column);
  const double least_rest = energy - 2 * (row_bound + column_bound) / n;
  if (std::min(row_bound, column_bound) <
      sn_factor_ * std::max(least_rest, 0.0))
    return 0;

  const ToneLook r = Measure(row);
  const ToneLook c = Measure(column);
  if (r.power < min_power || c.power < min_power) return 0;
  const double rest = energy - 2 * (r.power + c.power) / n;
  if (std::min(r.power, c.power) < sn_factor_ * std::max(rest, 0.0)) return 0;
  if (2 * (r.power + c.power) / n < kBandShare * energy) return 0;

  const double twist =
      r.power > c.power ? r.power / c.power : c.power / r.power;
  if (!(twist <= twist_limit_)) return 0;
  if (!WithinTolerance(row, r.turn) || !WithinTolerance(column, c.turn))
    return 0;
  for (int k = 0; k < kTones; ++k) {
    if (k == row || k == column) continue;
    const double own = k < kRows ? r.power : c.power;
    if (nominal[k] * kOtherTonesRatio > own) return 0;
  }
  if (!r.steady || !c.steady) return 0;

  const char key = kKeys[row][column - kRows];
  const double row_hz = Frequency(row, r.turn);
  const double column_hz = Frequency(column, c.turn);
  // Second harmonics: each at least 10 dB below its tone, unless it lies
  // past the band, or (a row's) too close to the column tone to be told
  // from it.
  WindowLook();
  const float coefficients[4] = {Coefficient(row_hz), Coefficient(2 * row_hz),
                                 Coefficient(column_hz),
                                 Coefficient(2 * column_hz)};
  double p[4];
  WindowedPowers(coefficients, 4, p);
  const double top = 0.95 * work_rate_ / 2;
  if (std::abs(2 * row_hz - column_hz) < kHarmonicNearColumnHz) {
    // "2", "3", "6", "B" and "C": the column tone lies 4 % to 6 % off the
    // row's octave, where a note's own second harmonic would be. It must
    // not come within 2 % of it.
    if (std::abs(column_hz - 2 * row_hz) < kOctaveMargin * 2 * row_hz) return 0;
  } else if (2 * row_hz < top && p[1] > kHarmonicRatio * p[0]) {
    return 0;
  }
  if (2 * column_hz < top && p[3] > kHarmonicRatio * p[2]) return 0;
  if (Cluttered(row_hz, column_hz, std::min(p[0], p[2]))) return 0;
  return key;
}

bool GoertzelDtmfDecoder::Cluttered(double row_hz, double column_hz,
                                    double weaker) {
  // The probes (Init) that lie 2.5 bins or more from both tones.
  const double near = 2.5 * work_rate_ / look_length_;
  size_t count = 0;
  for (size_t i = 0; i < probe_hz_.size(); ++i) {
    if (std::abs(probe_hz_[i] - row_hz) < near ||
        std::abs(probe_hz_[i] - column_hz) < near)
      continue;
    probe_chosen_[count++] = probe_coefficient_[i];
  }
  // Sixteen at a time, stopping at the first that comes too near.
  for (size_t first = 0; first < count; first += 16) {
    const size_t n = std::min<size_t>(16, count - first);
    WindowedPowers(probe_chosen_.data() + first, n, probe_power_.data());
    for (size_t i = 0; i < n; ++i) {
      if (probe_power_[i] > kClutterRatio * weaker) return true;
    }
  }
  return false;
}

void GoertzelDtmfDecoder::Look(std::vector<DtmfKey>& keys) {
  // Two tones to a vector, kept in registers.
  Pair r0{}, r1{}, r2{}, r3{}, i0{}, i1{}, i2{}, i3{};
  for (int m = 0; m < kLookBlocks; ++m) {
    const double* re = block_re_[m].data();
    const double* im = block_im_[m].data();
    r0 += LoadPair(re);
    r1 += LoadPair(re + 2);
    r2 += LoadPair(re + 4);
    r3 += LoadPair(re + 6);
    i0 += LoadPair(im);
    i1 += LoadPair(im + 2);
    i2 += LoadPair(im + 4);
    i3 += LoadPair(im + 6);
  }
  const Pair p0 = r0 * r0 + i0 * i0, p1 = r1 * r1 + i1 * i1;
  const Pair p2 = r2 * r2 + i2 * i2, p3 = r3 * r3 + i3 * i3;
  const std::array<double, kTones> nominal = {p0[0], p0[1], p1[0], p1[1],
                                              p2[0], p2[1], p3[0], p3[1]};
  int row = 0;
  for (int k = 1; k < kRows; ++k) row = nominal[k] > nominal[row] ? k : row;
  int column = kRows;
  for (int k = kRows + 1; k < kTones; ++k)
    column = nominal[k] > nominal[column] ? k : column;

  if (held_) {
    // While the held key's tones stay the strongest, only their level is
    // watched; otherwise the look is classified in full.
    const bool same = row == held_row_ && column == held_column_;
    const char key = same ? held_ : Classify(row, column, nominal);
    auto fallen = [&](int tone, double nominal_then, double power_then) {
      return nominal[tone] < kReleaseDropRatio * nominal_then &&
             Measure(tone).power < kReleaseDropRatio * power_then;
    };
    const bool absent =
        (key != held_ && key != 0) ||
        fallen(held_row_, held_row_nominal_, held_row_power_) ||
        fallen(held_column_, held_column_nominal_, held_column_power_);
    if (!absent) {
      release_count_ = 0;
      return;
    }
    if (++release_count_ >= kReleaseLooks) held_ = 0;
    return;
  }

  const char key = Classify(row, column, nominal);
  if (key == 0) {
    candidate_count_ = 0;
    return;
  }
  if (candidate_count_ == 0 || key != candidate_) {
    candidate_ = key;
    candidate_count_ = 0;
    candidate_start_ = worked_ - look_length_;
  }
  if (++candidate_count_ < kConfirmLooks) return;
  held_ = key;
  held_row_ = row;
  held_column_ = column;
  held_row_nominal_ = nominal[row];
  held_column_nominal_ = nominal[column];
  held_row_power_ = Measure(row).power;
  held_column_power_ = Measure(column).power;
  release_count_ = 0;
  candidate_count_ = 0;
  const int64_t start =
      std::max<int64_t>(0, candidate_start_ * decimation_ - filter_delay_);
  keys.push_back({key, start});
}

}  // namespace bw
