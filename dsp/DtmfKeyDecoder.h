// DtmfKeyDecoder: what every touch-tone decoder of the station offers, so
// that capture, the tool and the controller can use either of them.
//
// DtmfDecoder (frames of 1024 samples, one spectrum each) is the station's
// first decoder; GoertzelDtmfDecoder (short overlapping blocks) hears
// shorter keys and keys in more noise. The setting DTMFDecoder chooses:
// DtmfDecoderKind below gives its values.
//
// Threads: an instance is used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace bw {

// One key found by Feed. `frame_start` is the index of the first sample of
// the stretch of audio that produced it (a frame or a block), counted from
// the first sample fed after Init.
struct DtmfKey {
  char key;
  int64_t frame_start;
  bool operator==(const DtmfKey&) const = default;
};

// The values of the setting DTMFDecoder.
enum class DtmfDecoderKind : int {
  kSpectrum = 0,  // DtmfDecoder
  kGoertzel = 1,  // GoertzelDtmfDecoder
};

class DtmfKeyDecoder {
 public:
  virtual ~DtmfKeyDecoder() = default;

  // Prepares for a stream at `rate` Hz delivered in blocks of about
  // `samples_per_block` samples, with the thresholds as SetThresholds takes
  // them, and forgets everything heard before. A `rate` the decoder cannot
  // work at leaves it finding nothing.
  virtual void Init(int rate, int samples_per_block, float tolerance_pct,
                    float twist_db, float sn_db) = 0;

  // New thresholds from the next analysis on; a key being held stays held.
  // Each decoder's header says how it reads them.
  virtual void SetThresholds(float tolerance_pct, float twist_db,
                             float sn_db) = 0;

  // Adds `samples` to the stream and returns the keys found, in order, each
  // once, at its onset. How the stream is cut into calls does not change
  // what is found. Any count is accepted.
  virtual std::vector<DtmfKey> Feed(std::span<const int16_t> samples) = 0;
};

// The decoder a station uses when DTMFDecoder is not stored.
inline constexpr DtmfDecoderKind kDtmfDefaultDecoder =
    DtmfDecoderKind::kGoertzel;

// The twist limit in dB that stands for DTMFTwist when it is not stored.
// The decoders read the setting differently: the first compares its dB
// with ratios of amplitudes (4 "dB" admit 8 dB of level difference), the
// second with ratios of power (true dB), so its default is larger.
float DefaultDtmfTwistDb(DtmfDecoderKind kind);

// A new decoder of `kind`, not yet initialised.
std::unique_ptr<DtmfKeyDecoder> MakeDtmfDecoder(DtmfDecoderKind kind);

// `value` (a stored DTMFDecoder) as a kind; other values give `fallback`.
DtmfDecoderKind DtmfDecoderKindFrom(int value, DtmfDecoderKind fallback);

}  // namespace bw
