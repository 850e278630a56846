// DtmfDecoder recognises touch-tone keys in a stream of 16-bit mono samples.
//
// The stream is cut into frames of 1024 samples that do not overlap. Each
// frame is windowed (Hamming), transformed, and its eight DTMF tones are
// compared with a noise floor taken at seven guard frequencies between
// them; the two tones found must be one row and one column, within the
// twist limit. A key is reported once, at its first frame; it is reported
// again only after a frame without a key. A change from one key straight
// to another is not reported.
//
// The guard and tone bins suit 8000 and 11025 Hz. At 22050 Hz some guard
// bins lie within two bins of a tone, and a "9" passes in only some of its
// frames; at 44100 Hz and above no key is found (docs/performance.md).
//
// Samples are 16-bit values in host order (the capture block's bytes, as
// they come from the device, read as int16_t).
//
// Threads: an instance is used by one thread at a time. Instances are
// independent; creating and destroying them is safe from any thread.
// Results: none of the calls fail. Before the first Init, Feed finds
// nothing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "dsp/DtmfKeyDecoder.h"

namespace bw {

// The defaults of the station's settings for the three thresholds.
inline constexpr float kDtmfDefaultTolerancePct = 2.0f;
inline constexpr float kDtmfDefaultTwistDb = 4.0f;
inline constexpr float kDtmfDefaultSnDb = 17.0f;

// The three thresholds together, as Init and SetThresholds take them.
struct DtmfThresholds {
  float tolerance_pct = kDtmfDefaultTolerancePct;
  float twist_db = kDtmfDefaultTwistDb;
  float sn_db = kDtmfDefaultSnDb;
};

// Keys are reported as DtmfKey (dsp/DtmfKeyDecoder.h); `frame_start` is
// the first sample of the frame that produced the key.
class DtmfDecoder final : public DtmfKeyDecoder {
 public:
  static constexpr int kFftOrder = 10;
  static constexpr int kFrameLength = 1 << kFftOrder;

  DtmfDecoder();
  ~DtmfDecoder();
  DtmfDecoder(const DtmfDecoder&) = delete;
  DtmfDecoder& operator=(const DtmfDecoder&) = delete;

  // Prepares for a stream at `rate` Hz delivered in blocks of about
  // `samples_per_block` samples, with the thresholds as SetThresholds takes
  // them. Clears the key-down state, the leftover and the sample count.
  // A `rate` of 0 or less leaves a decoder that finds nothing.
  void Init(int rate, int samples_per_block, float tolerance_pct,
            float twist_db, float sn_db) override;

  // Sets the thresholds from the next frame on (the current key-down state
  // is kept): `tolerance_pct` is the frequency tolerance in percent;
  // `twist_db` and `sn_db` are turned into ratios as 10^(dB/10) and compared
  // with ratios of spectral magnitudes (so 4 dB allows a row-to-column
  // magnitude ratio of 2.512, and 17 dB asks each tone to stand 50.12 times
  // above the mean guard magnitude).
  void SetThresholds(float tolerance_pct, float twist_db, float sn_db) override;

  // Adds `samples` to the stream and returns the keys of the frames that
  // completed, in order (at most one per frame; usually none). Samples short
  // of a whole frame are kept for the next call. Any count is accepted.
  std::vector<DtmfKey> Feed(std::span<const int16_t> samples) override;

 private:
  struct Fft;  // the transform's plan, kept out of this header
  struct FftwFree {
    void operator()(double* buffer) const;
  };

  // The key of one frame of 1024 samples after the debounce, or 0.
  char AnalyzeFrame(const int16_t* frame);
  // The key the frame's spectrum shows (before the debounce), or 0.
  char ClassifySpectrum() const;
  // Largest magnitude in the tone window `tone` (0 when the window is empty).
  double WindowPeak(int tone) const;
  void ReleaseBuffers();

  int key_down_ = 0;
  int rate_ = 0;
  int fft_order_ = kFftOrder;
  int frame_length_ = kFrameLength;
  int block_samples_ = 0;
  std::vector<int16_t> assembly_;  // block + one frame
  std::vector<int16_t> leftover_;  // one frame
  int leftover_count_ = 0;
  // N + 2 doubles: the frame, then its spectrum. Outlives fft_'s plan.
  std::unique_ptr<double, FftwFree> work_;
  std::vector<double> magnitude_;  // N + 2; the first N / 2 used
  std::array<int, 7> guard_bins_{};
  double tolerance_ = 0;
  double twist_limit_ = 0;
  double sn_factor_ = 0;
  std::array<int, 8> window_lo_{};  // tone windows at the tolerance, in bins
  std::array<int, 8> window_hi_{};
  std::vector<double> hamming_;
  int64_t analysed_samples_ =
      0;  // stream index of the next frame's first sample
  std::unique_ptr<Fft> fft_;
};

}  // namespace bw
