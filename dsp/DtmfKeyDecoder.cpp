#include "dsp/DtmfKeyDecoder.h"

#include "dsp/DtmfDecoder.h"
#include "dsp/GoertzelDtmfDecoder.h"

namespace bw {

float DefaultDtmfTwistDb(DtmfDecoderKind kind) {
  return kind == DtmfDecoderKind::kGoertzel ? kGoertzelDefaultTwistDb
                                            : kDtmfDefaultTwistDb;
}

std::unique_ptr<DtmfKeyDecoder> MakeDtmfDecoder(DtmfDecoderKind kind) {
  if (kind == DtmfDecoderKind::kGoertzel)
    return std::make_unique<GoertzelDtmfDecoder>();
  return std::make_unique<DtmfDecoder>();
}

DtmfDecoderKind DtmfDecoderKindFrom(int value, DtmfDecoderKind fallback) {
  switch (value) {
    case 0:
      return DtmfDecoderKind::kSpectrum;
    case 1:
      return DtmfDecoderKind::kGoertzel;
    default:
      return fallback;
  }
}

}  // namespace bw
