#include "dsp/DtmfDecoder.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

namespace bw {

namespace {

constexpr int kTones = 8;
constexpr std::array<double, kTones> kToneHz = {697,  770,  852,  941,
                                                1209, 1336, 1477, 1633};
// Rows take the low four bits and columns the high four, so 770 Hz (0x02) with 1477 Hz (0x40)
// gives 0x42, the key 6.
constexpr std::array<int, kTones> kToneBit = {0x01, 0x02, 0x04, 0x08,
                                              0x10, 0x20, 0x40, 0x80};
constexpr int kRowTones = 4;
constexpr int k1209 = 4;
constexpr int k1633 = 7;
constexpr std::array<double, 7> kGuardHz = {734,  811,  897, 1075,
                                            1273, 1407, 1555};

struct KeyEntry {
  int mask;
  char key;
};
constexpr KeyEntry kKeyTable[] = {
    {0x11, '1'}, {0x21, '2'}, {0x41, '3'}, {0x81, 'A'},  //
    {0x12, '4'}, {0x22, '5'}, {0x42, '6'}, {0x82, 'B'},  //
    {0x14, '7'}, {0x24, '8'}, {0x44, '9'}, {0x84, 'C'},  //
    {0x18, '*'}, {0x28, '0'}, {0x48, '#'}, {0x88, 'D'},
};

// FFTW's planner is not reentrant: plans are made and destroyed under this.
std::mutex& PlannerMutex() {
  // A function-local static is initialised once even when threads race to the first call, and all
  // decoders then share it.
  static std::mutex mutex;
  return mutex;
}

// trunc(x), kept within [low, high] so that the conversion is defined.
// REQUIRES: x is a number.
int TruncBin(double x, int low, int high) {
  x = std::clamp(x, static_cast<double>(low), static_cast<double>(high));
  return static_cast<int>(x);  // truncates toward zero
}

}  // namespace

// The plan's owner: FFTW's planner calls are not thread-safe, so the plan
// is destroyed under the planner lock.
struct DtmfDecoder::Fft {
  fftw_plan plan = nullptr;
  ~Fft() {
    if (!plan) return;
    std::lock_guard lock(PlannerMutex());
    fftw_destroy_plan(plan);
  }
};

void DtmfDecoder::FftwFree::operator()(double* buffer) const {
  fftw_free(buffer);
}

DtmfDecoder::DtmfDecoder() = default;

DtmfDecoder::~DtmfDecoder() { ReleaseBuffers(); }

void DtmfDecoder::ReleaseBuffers() {
  fft_.reset();  // the plan first: it points into the buffer
  work_.reset();
}

void DtmfDecoder::Init(int rate, int samples_per_block, float tolerance_pct,
                       float twist_db, float sn_db) {
  ReleaseBuffers();
  key_down_ = 0;
  rate_ = std::max(rate, 0);
  fft_order_ = kFftOrder;
  frame_length_ = kFrameLength;
  const int n = frame_length_;
  // Feed takes any count; pieces of at most this many samples pass through
  // the assembly buffer, which therefore never overflows. (How the stream
  // is cut does not change what is found.)
  block_samples_ = std::clamp(samples_per_block, n, 1 << 16);
  assembly_.assign(block_samples_ + n, 0);
  leftover_.assign(n, 0);
  leftover_count_ = 0;
  analysed_samples_ = 0;
  magnitude_.assign(n + 2, 0.0);
  hamming_.resize(n);
  for (int i = 0; i < n; ++i) {
    hamming_[i] = 0.54 - 0.46 * std::cos(2 * std::numbers::pi * i / (n - 1));
  }
  const int last_bin = n / 2 - 1;
  for (size_t g = 0; g < kGuardHz.size(); ++g) {
    guard_bins_[g] =
        rate_ > 0 ? TruncBin(n * kGuardHz[g] / rate_ + 0.5, 0, last_bin) : 0;
  }
  SetThresholds(tolerance_pct, twist_db, sn_db);
  if (rate_ <= 0) return;

  work_.reset(static_cast<double*>(fftw_malloc(sizeof(double) * (n + 2))));
  if (!work_) return;
  double* const work = work_.get();
  std::fill(work, work + n + 2, 0.0);
  auto fft = std::make_unique<Fft>();
  {
    std::lock_guard lock(PlannerMutex());
    fft->plan = fftw_plan_dft_r2c_1d(
        n, work, reinterpret_cast<fftw_complex*>(work), FFTW_ESTIMATE);
  }
  if (fft->plan) fft_ = std::move(fft);
}

void DtmfDecoder::SetThresholds(float tolerance_pct, float twist_db,
                                float sn_db) {
  tolerance_ = tolerance_pct * 0.01;
  twist_limit_ = std::pow(10.0, twist_db / 10.0);
  sn_factor_ = std::pow(10.0, sn_db / 10.0);
  // A window reaching past the magnitudes that exist (a wide tolerance, a
  // low rate) is cut to them; lo > hi leaves it empty.
  const int last_bin = frame_length_ / 2 - 1;
  for (int tone = 0; tone < kTones; ++tone) {
    // Start from an empty window, for which WindowPeak returns 0 and no tone can pass.
    window_lo_[tone] = 1;
    window_hi_[tone] = 0;
    if (rate_ <= 0) continue;
    const double f = kToneHz[tone];
    // At 8000 Hz and 2 %, 697 Hz gives 87.93 and 91.50, so bins 87 to 91 are searched.
    const double lo = (1 - tolerance_) * 1024 * f / rate_ + 0.5;
    const double hi = (1 + tolerance_) * 1024 * f / rate_ + 0.5;
    if (std::isnan(lo) || std::isnan(hi)) continue;
    // The limits differ on purpose: a window wholly above the spectrum becomes 512 to 511, and one
    // wholly below ends at -1. Both stay empty instead of collapsing onto an edge bin.
    window_lo_[tone] = TruncBin(lo, 0, last_bin + 1);
    window_hi_[tone] = TruncBin(hi, -1, last_bin);
  }
}

std::vector<DtmfKey> DtmfDecoder::Feed(std::span<const int16_t> samples) {
  std::vector<DtmfKey> keys;
  if (!fft_) return keys;
  const int n = frame_length_;
  while (!samples.empty()) {
    const size_t piece_size =
        std::min(samples.size(), static_cast<size_t>(block_samples_));
    std::span<const int16_t> piece = samples.first(piece_size);
    samples = samples.subspan(piece_size);

    const int16_t* at = piece.data();
    int count = static_cast<int>(piece.size());
    // Without leftover samples the frames are read straight from the caller's memory; otherwise
    // the older samples go in front to keep stream order.
    if (leftover_count_ > 0) {
      std::copy_n(leftover_.data(), leftover_count_, assembly_.data());
      std::copy(piece.begin(), piece.end(),
                assembly_.begin() + leftover_count_);
      at = assembly_.data();
      count += leftover_count_;
      leftover_count_ = 0;
    }
    for (; count >= n; count -= n, at += n) {
      const int64_t frame_start = analysed_samples_;
      analysed_samples_ += n;
      if (const char key = AnalyzeFrame(at)) keys.push_back({key, frame_start});
    }
    // Fewer than n samples remain here, so they fit leftover_.
    std::copy_n(at, count, leftover_.data());
    leftover_count_ = count;
  }
  return keys;
}

char DtmfDecoder::AnalyzeFrame(const int16_t* frame) {
  const int n = frame_length_;
  for (int i = 0; i < n; ++i)
    work_.get()[i] = static_cast<double>(frame[i]) * hamming_[i];
  fftw_execute(fft_->plan);
  for (int k = 0; k < n / 2; ++k) {
    const double re = work_.get()[2 * k];
    const double im = work_.get()[2 * k + 1];
    magnitude_[k] = std::sqrt(re * re + im * im);
  }
  const char key = ClassifySpectrum();
  if (!key) {
    key_down_ = 0;
    return 0;
  }
  if (key_down_) return 0;
  key_down_ = 1;
  return key;
}

char DtmfDecoder::ClassifySpectrum() const {
  double guard_sum = 0;
  for (int bin : guard_bins_) guard_sum += magnitude_[bin];
  const double floor = guard_sum * (1.0 / 7) * sn_factor_;

  int mask = 0;
  double row = 0;
  double column = 0;
  auto test_tone = [&](int tone) {
    const double peak = WindowPeak(tone);
    // The strict comparison matters in digital silence, where peak and floor are both 0. If two
    // rows pass, the later peak overwrites the earlier, but the mask then matches no key.
    if (peak > floor) {
      mask |= kToneBit[tone];
      (tone < kRowTones ? row : column) = peak;
    }
  };
  for (int tone = 0; tone < k1633; ++tone) test_tone(tone);
  // With 1209 Hz present, 1633 Hz is not looked at: the 1209 Hz key wins.
  if (!(mask & kToneBit[k1209])) test_tone(k1633);

  char key = 0;
  for (const KeyEntry& entry : kKeyTable) {
    if (entry.mask == mask) key = entry.key;
  }
  if (!key) return 0;
  // A matched mask means both peaks exceeded a floor that is not negative, so the divisor is above
  // 0. Dividing larger by smaller applies one limit in both directions.
  const double ratio = std::max(row, column) / std::min(row, column);
  return ratio <= twist_limit_ ? key : 0;
}

double DtmfDecoder::WindowPeak(int tone) const {
  double peak = 0;
  for (int k = window_lo_[tone]; k <= window_hi_[tone]; ++k) {
    peak = std::max(peak, magnitude_[k]);
  }
  return peak;
}

}  // namespace bw
