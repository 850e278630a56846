#include <gtest/gtest.h>

#include <string>

#include "dsp/DtmfKeyDecoder.h"
#include "dsp/DtmfTestTones.h"

namespace bw {

namespace {

// What capture does with either decoder: Init for the stream, then Feed
// block by block through the interface.
std::string DecodeThrough(DtmfKeyDecoder& decoder, int rate,
                          const std::vector<int16_t>& samples) {
  decoder.Init(rate, rate / 10, 2, 4, 17);
  std::string keys;
  std::span<const int16_t> rest(samples);
  while (!rest.empty()) {
    const size_t n = std::min(rest.size(), static_cast<size_t>(rate / 10));
    for (const DtmfKey& k : decoder.Feed(rest.first(n))) keys += k.key;
    rest = rest.subspan(n);
  }
  return keys;
}

TEST(DtmfKeyDecoderTest, EitherKindHearsAHeldKeyOnceThroughTheInterface) {
  for (DtmfDecoderKind kind :
       {DtmfDecoderKind::kSpectrum, DtmfDecoderKind::kGoertzel}) {
    for (int rate : {8000, 11025}) {
      SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(kind)
                                      << ", " << rate << " Hz");
      TestSignal s(rate);
      s.Silence(s.Samples(100))
          .Key('#', s.Samples(400))
          .Silence(s.Samples(300))
          .Key('2', s.Samples(400))
          .Silence(s.Samples(300));
      std::unique_ptr<DtmfKeyDecoder> decoder = MakeDtmfDecoder(kind);
      ASSERT_NE(nullptr, decoder);
      EXPECT_EQ("#2", DecodeThrough(*decoder, rate, s.samples()));
    }
  }
}

TEST(DtmfKeyDecoderTest, AStoredValueThatIsNoKindFallsBack) {
  EXPECT_EQ(DtmfDecoderKind::kSpectrum,
            DtmfDecoderKindFrom(0, DtmfDecoderKind::kGoertzel));
  EXPECT_EQ(DtmfDecoderKind::kGoertzel,
            DtmfDecoderKindFrom(1, DtmfDecoderKind::kSpectrum));
  for (int value : {-1, 2, 1000}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(DtmfDecoderKind::kGoertzel,
              DtmfDecoderKindFrom(value, DtmfDecoderKind::kGoertzel));
  }
}

}  // namespace

}  // namespace bw
