// GoertzelDtmfDecoder recognises touch-tone keys in a stream of 16-bit mono
// samples from short, overlapping looks at the eight DTMF tones, so that
// keys of 40 ms are found, and keys in strong noise, but not speech or music.
//
// How it listens: audio above 16000 Hz is first filtered and taken down to
// the nearest rate of 8000 Hz or more (22050 Hz to 11025 Hz). Each tone is
// measured over blocks of 4 ms; seven blocks in a row (28 ms) make one
// look, and a new look starts every block. In a look the strongest row
// tone and the strongest column tone are measured at the frequency their
// phase from block to block shows, and the look holds a key when:
//   - each tone is at least 100 (-50 dBFS) in amplitude;
//   - each stands DTMFSN dB above the noise in a band as wide as its own
//     (the noise taken as everything in the look but the two tones), and
//     the two together carry at least half the look's energy;
//   - the two tones differ by at most DTMFTwist dB (power, true dB);
//   - each lies within DTMFTolerance percent of its nominal frequency;
//   - each is 10 dB above the other tones of its group;
//   - each is held through the whole look (no 8 ms of it 4 dB below the
//     look's mean), so that a look across a tone's edge holds no key;
//   - neither has a second harmonic within 10 dB of it, and the column
//     tone is not within 2 % of the row tone's octave (voices and
//     instruments have harmonics; a key has not);
//   - nothing else from 300 to 3400 Hz comes within 10 dB of the weaker
//     tone (speech and chords have more than two partials).
// A key is reported once when two looks in a row hold it, at the first
// sample of the first of them; it is let go after three looks in a row in
// which its tones have fallen 10 dB or another key is held. So tones of
// 40 ms with pauses of 40 ms are found, tones of 20 ms never, and a key
// straight after another is heard too (DtmfDecoder does not hear it).
//
// Threads: an instance is used by one thread at a time.
// Results: none of the calls fail. Before the first Init, and after an Init
// at a rate below 4000 Hz, Feed finds nothing.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <span>
#include <vector>

#include "dsp/DtmfKeyDecoder.h"

namespace bw {

// DTMFTwist for this decoder when the setting is not stored: 10 dB takes
// the 8 dB that telephone practice allows, with room for measurement.
inline constexpr float kGoertzelDefaultTwistDb = 10.0f;

class GoertzelDtmfDecoder final : public DtmfKeyDecoder {
 public:
  GoertzelDtmfDecoder() = default;
  GoertzelDtmfDecoder(const GoertzelDtmfDecoder&) = delete;
  GoertzelDtmfDecoder& operator=(const GoertzelDtmfDecoder&) = delete;

  // `samples_per_block` is not needed: the decoder keeps no frame buffer.
  void Init(int rate, int samples_per_block, float tolerance_pct,
            float twist_db, float sn_db) override;
  // `tolerance_pct` is the frequency tolerance in percent; `twist_db` and
  // `sn_db` are true decibels (ratios of power), as the list above reads
  // them.
  void SetThresholds(float tolerance_pct, float twist_db, float sn_db) override;
  std::vector<DtmfKey> Feed(std::span<const int16_t> samples) override;

  static constexpr int kTones = 8;
  static constexpr int kLookBlocks = 7;

 private:
  // For Init, which starts from a fresh decoder.
  GoertzelDtmfDecoder& operator=(GoertzelDtmfDecoder&&) = default;

  // One tone over the current look.
  struct ToneLook {
    double power = 0;               // |sum|^2 at the frequency the phase shows
    std::complex<double> turn = 0;  // of the phase from block to block
    bool steady = false;
  };

  // Takes a piece of 22050 Hz (or 16000 Hz ...) audio to half the rate,
  // into scratch_.
  void HalveRate(std::span<const int16_t> piece);
  // Runs `count` samples at the working rate through the tone filters.
  void Analyse(const float* samples, size_t count, std::vector<DtmfKey>& keys);
  static double Energy(const float* samples, size_t n);
  // Keeps the samples for the harmonic checks and counts them.
  void Keep(const float* samples, size_t n);
  // Closes a 4 ms block (its samples just kept) from its filters' last two
  // values; looks once there are enough blocks.
  void EndBlock(const std::array<float, kTones>& s1,
                const std::array<float, kTones>& s2,
                std::vector<DtmfKey>& keys);
  // One look: the key state moves on.
  void Look(std::vector<DtmfKey>& keys);
  // The key the current look holds, or 0, given each tone's power at its
  // nominal frequency and the strongest row and column.
  char Classify(int row, int column, const std::array<double, kTones>& nominal);
  ToneLook Measure(int tone) const;
  bool WithinTolerance(int tone, std::complex<double> turn) const;
  double Frequency(int tone, std::complex<double> turn) const;
  // Whether some other sound in the look comes near the weaker tone's
  // (Hann-windowed) power `weaker`.
  bool Cluttered(double row_hz, double column_hz, double weaker);
  // The last look's samples, Hann-windowed, into windowed_.
  void WindowLook();
  float Coefficient(double hz) const;  // the tone filter's, at the work rate
  // Power of windowed_ at the `count` frequencies whose Coefficient is
  // given.
  void WindowedPowers(const float* coefficients, size_t count,
                      double* power) const;

  bool active_ = false;
  int decimation_ = 1;
  double work_rate_ = 0;
  int block_length_ = 0;  // samples of one 4 ms block at the working rate
  int look_length_ = 0;

  // Down-sampling by 2 (1 4 6 4 1): the even and odd samples apart.
  std::vector<float> even_;
  std::vector<float> odd_;
  int16_t carry_ = 0;  // the first of a pair whose second is still to come
  bool carried_ = false;
  // Down-sampling by more (windowed sinc), run only at the output instants.
  std::vector<float> taps_;
  std::vector<float> filter_in_;  // the last taps - 1 samples, then new ones
  size_t next_output_ = 0;        // newest sample of the next output
  int filter_delay_ = 0;          // input samples
  std::vector<float> scratch_;

  // Tone filters of the block being filled.
  std::array<float, kTones> coefficient_{};
  std::array<float, kTones> s1_{};
  std::array<float, kTones> s2_{};
  int block_fill_ = 0;
  std::array<double, kTones> back_re_{}, back_im_{};        // e^{-iw}
  std::array<double, kTones> advance_re_{}, advance_im_{};  // e^{-iwS}
  std::array<double, kTones> phase_re_{}, phase_im_{};      // of this block

  // The last kLookBlocks blocks: each tone's value and the energy.
  // By block (a ring), then tone.
  std::array<std::array<double, kTones>, kLookBlocks> block_re_{};
  std::array<std::array<double, kTones>, kLookBlocks> block_im_{};
  std::array<double, kLookBlocks> energy_{};
  int ring_at_ = 0;  // the oldest block
  int blocks_seen_ = 0;
  // The last look's samples: a ring of look_length_, each sample also a
  // look further on, so that [recent_at_, recent_at_ + look) is the look.
  std::vector<float> recent_;
  size_t recent_at_ = 0;  // the oldest
  std::vector<float> hann_;
  std::vector<float> windowed_;   // by WindowLook
  std::vector<double> probe_hz_;  // for Cluttered
  std::vector<float> probe_coefficient_;
  std::vector<float> probe_chosen_;
  std::vector<double> probe_power_;
  int64_t worked_ = 0;  // samples through the tone filters

  // Thresholds, as ratios.
  std::array<double, kTones> max_turn_tangent_{};  // -1: none accepted
  double twist_limit_ = 0;
  double sn_factor_ = 0;

  // Key state.
  char held_ = 0;
  int held_row_ = 0;  // tone indexes
  int held_column_ = 0;
  double held_row_nominal_ = 0;  // at the nominal frequency, when taken
  double held_column_nominal_ = 0;
  double held_row_power_ = 0;  // at the tone's own frequency, when taken
  double held_column_power_ = 0;
  int release_count_ = 0;
  char candidate_ = 0;
  int candidate_count_ = 0;
  int64_t candidate_start_ = 0;
};

}  // namespace bw
