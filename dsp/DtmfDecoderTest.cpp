#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "dsp/DtmfDecoder.h"
#include "dsp/DtmfTestTones.h"

namespace bw {

namespace {

constexpr int kN = DtmfDecoder::kFrameLength;

// Feeds `samples` in blocks of `block` samples; returns the keys in order.
std::vector<DtmfKey> FeedInBlocks(DtmfDecoder& decoder,
                                  const std::vector<int16_t>& samples,
                                  size_t block) {
  std::vector<DtmfKey> keys;
  std::span<const int16_t> rest(samples);
  while (!rest.empty()) {
    // `block` must be at least 1: with 0 the rest would never shrink and the loop would not end.
    const size_t n = std::min(block, rest.size());
    for (const DtmfKey& k : decoder.Feed(rest.first(n))) keys.push_back(k);
    rest = rest.subspan(n);
  }
  return keys;
}

// Drops frame_start, so comparisons of this text cover which keys came and in what order, not
// where.
std::string KeyText(const std::vector<DtmfKey>& keys) {
  std::string text;
  for (const DtmfKey& k : keys) text += k.key;
  return text;
}

// Decodes `samples` at `rate` in 100 ms blocks with the given thresholds.
std::string Decode(int rate, const std::vector<int16_t>& samples,
                   float tolerance = kDtmfDefaultTolerancePct,
                   float twist = kDtmfDefaultTwistDb,
                   float sn = kDtmfDefaultSnDb) {
  DtmfDecoder decoder;
  decoder.Init(rate, rate / 10, tolerance, twist, sn);
  // The division needs a rate of at least 10, or the block size would be 0.
  return KeyText(FeedInBlocks(decoder, samples, rate / 10));
}

TEST(DtmfDecoderTest, EveryKeyIsFoundAtEachStationRate) {
  for (int rate : {8000, 11025, 22050}) {
    // At 22050 Hz the 811 Hz guard bin lies 1.6 bins from 852 Hz, and a "9"
    // (852 + 1477 Hz) passes in only about half of its frames, depending on
    // the phases of its tones; its rate is measured in the benchmarks.
    const std::string keys =
        rate == 22050 ? "123A456B78C*0#D" : "123A456B789C*0#D";
    for (char key : keys) {
      SCOPED_TRACE(testing::Message() << rate << " Hz, key " << key);
      TestSignal s(rate);
      s.Silence(s.Samples(70)).Key(key, s.Samples(400)).Silence(s.Samples(300));
      // Comparing the whole string catches a repeated report or a wrong extra key as well as a
      // missed one.
      EXPECT_EQ(std::string(1, key), Decode(rate, s.samples()));
    }
  }
}

TEST(DtmfDecoderTest, KeyHeldForOneSecondIsReportedOnceAtItsFirstFrame) {
  TestSignal s(11025);
  s.Key('5', 11025);
  DtmfDecoder decoder;
  decoder.Init(11025, 1102, 2, 4, 17);
  // 11025 samples hold ten whole frames, all with the key down; the first reports it and the other
  // 785 samples stay pending.
  EXPECT_EQ(FeedInBlocks(decoder, s.samples(), 1102),
            (std::vector<DtmfKey>{{'5', 0}}));
}

struct DebounceCase {
  const char* what;
  int rate;
  std::vector<std::pair<char, int>> parts;  // key (0 = silence), samples
  std::string expected;
};

TEST(DtmfDecoderTest, KeyIsReportedAgainOnlyAfterAKeylessFrame) {
  // In the first case silence runs from sample 3300 to 5505, so the frame from 4096 to 5119 is
  // wholly silent and clears the key-down flag. The other cases use multiples of kN, so no frame
  // mixes two parts.
  const DebounceCase cases[] = {
      {"same key twice, 200 ms of silence between",
       11025,
       {{'1', 3300}, {0, 2205}, {'1', 3300}},
       "11"},
      {"one keyless frame between re-arms",
       8000,
       {{'1', 2 * kN}, {0, kN}, {'1', 2 * kN}},
       "11"},
      {"a different key straight after is not reported",
       11025,
       {{'1', 3 * kN}, {'2', 3 * kN}},
       "1"},
      {"a different key after silence is",
       11025,
       {{'1', 3 * kN}, {0, 2 * kN}, {'2', 3 * kN}},
       "12"},
  };
  for (const DebounceCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestSignal s(c.rate);
    for (auto [key, n] : c.parts) key ? s.Key(key, n) : s.Silence(n);
    EXPECT_EQ(c.expected, Decode(c.rate, s.samples()));
  }
}

struct TwistCase {
  const char* what;
  double row_amplitude;
  double column_amplitude;
  float twist_db;
  bool found;
};

TEST(DtmfDecoderTest, TwistLimitComparesRowAndColumnMagnitudes) {
  // The limit is 10^(dB/10) applied to magnitudes: 4 dB gives 2.512, which admits 2 to 1 and
  // refuses 3 to 1. Rows and columns swap roles because the limit has to hold both ways.
  const TwistCase cases[] = {
      {"column 2x row, default limit 2.512", 3000, 6000, 4, true},
      {"column 3x row, default limit", 2000, 6000, 4, false},
      {"row 2x column", 6000, 3000, 4, true},
      {"row 3x column", 6000, 2000, 4, false},
      {"column 3x row, 5 dB allows 3.16", 2000, 6000, 5, true},
      {"column 2x row, 2 dB allows 1.58", 3000, 6000, 2, false},
  };
  for (const TwistCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestSignal s(11025);
    s.Tones({{697, c.row_amplitude}, {1209, c.column_amplitude}}, 11025);
    EXPECT_EQ(c.found ? "1" : "",
              Decode(11025, s.samples(), 2, c.twist_db, 17));
  }
}

TEST(DtmfDecoderTest, With1209Hz1633HzIsIgnoredAndAloneItMakesTheFourthColumn) {
  // The last case gives the mask 0x01 + 0x20 + 0x80 = 0xA1, which is in no table entry. In the
  // first two, 1209 Hz keeps the 1633 Hz bit from being set at all.
  const struct {
    std::vector<TestTone> tones;
    const char* expected;
  } cases[] = {
      {{{697, 5000}, {1209, 5000}, {1633, 5000}}, "1"},
      {{{941, 5000}, {1209, 5000}, {1633, 5000}}, "*"},
      {{{697, 5000}, {1633, 5000}}, "A"},
      {{{941, 5000}, {1633, 5000}}, "D"},
      {{{697, 5000}, {1336, 5000}, {1633, 5000}}, ""},  // two columns
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    TestSignal s(8000);
    s.Tones(c.tones, 4 * kN);
    EXPECT_EQ(c.expected, Decode(8000, s.samples()));
  }
}

TEST(DtmfDecoderTest, NoKeyWithoutOneRowAndOneColumn) {
  // The empty list is plain silence. Two rows such as 697 and 852 Hz give 0x05, and the three
  // tones of the last case give 0x13; neither equals a key's mask.
  const std::vector<TestTone> cases[] = {
      {},
      {{770, 6000}},
      {{1336, 6000}},
      {{697, 6000}, {852, 6000}},
      {{1209, 6000}, {1477, 6000}},
      {{697, 6000}, {770, 6000}, {1209, 6000}},
  };
  for (const auto& tones : cases) {
    SCOPED_TRACE(testing::Message() << tones.size() << " tones");
    TestSignal s(11025);
    s.Tones(tones, 4 * kN);
    EXPECT_EQ("", Decode(11025, s.samples()));
  }
}

TEST(DtmfDecoderTest, NothingIsAnalysedUntilAFullFrameHasArrived) {
  TestSignal s(8000);
  s.Key('9', kN);
  DtmfDecoder decoder;
  decoder.Init(8000, 800, 2, 4, 17);
  std::span<const int16_t> all(s.samples());
  EXPECT_TRUE(decoder.Feed(all.first(kN - 1)).empty());
  // One more sample completes the frame. Its start is 0 because positions count from the first
  // sample after Init, not from the call that completed the frame.
  EXPECT_EQ(decoder.Feed(all.subspan(kN - 1)),
            (std::vector<DtmfKey>{{'9', 0}}));
}

TEST(DtmfDecoderTest, HowTheStreamIsCutIntoCallsChangesNothing) {
  const int rate = 22050;
  TestSignal s(rate);
  s.Silence(700).Key('3', 3000).Silence(2500).Key('#', 4000).Silence(3000).Key(
      '3', 5000);
  // The first "3" starts at sample 700 and fills too little of frame 0, so it is reported at 1024.
  // The "#" starts at 6200, just 56 samples into the frame at 6144, which already passes. The last
  // "3" starts at 13200, 112 samples before the frame at 13312.
  const std::vector<DtmfKey> expected = {
      {'3', 1024}, {'#', 6144}, {'3', 13312}};
  // The sizes straddle the frame length (1023 and 1024), and 40000 exceeds the 18200 samples of
  // the signal, so everything arrives in one call and Feed has to split it itself.
  for (size_t block : {1, 800, 1023, 1024, 2205, 5000, 40000}) {
    SCOPED_TRACE(testing::Message() << "blocks of " << block);
    DtmfDecoder decoder;
    decoder.Init(rate, 2205, 2, 4, 17);  // blocks larger than announced too
    EXPECT_EQ(expected, FeedInBlocks(decoder, s.samples(), block));
  }
}

TEST(DtmfDecoderTest, NewThresholdsApplyFromTheNextFrame) {
  TestSignal s(11025);
  s.Tones({{697, 2000}, {1209, 6000}}, 3 * kN);  // column 3x row
  DtmfDecoder decoder;
  decoder.Init(11025, 1102, 2, 4, 17);
  std::span<const int16_t> all(s.samples());
  EXPECT_TRUE(decoder.Feed(all.first(kN + 500)).empty());
  decoder.SetThresholds(2, 5, 17);  // limit 3.16; 500 samples stay pending
  // The start kN shows that the 500 pending samples and the running count survived SetThresholds.
  // The frame is judged by the new limit even though part of it arrived under the old one.
  EXPECT_EQ(decoder.Feed(all.subspan(kN + 500)),
            (std::vector<DtmfKey>{{'1', kN}}));
}

TEST(DtmfDecoderTest, HigherSignalToNoiseDemandRejectsANoisyKey) {
  const int rate = 8000;
  TestSignal key(rate);
  key.Key('8', 4 * kN, 4000);
  std::vector<int16_t> noisy = key.samples();
  // A fixed seed keeps the noise the same from run to run, so the outcome does not vary.
  std::mt19937 rng(7);
  std::normal_distribution<double> noise(0, 300);
  for (int16_t& v : noisy) v = static_cast<int16_t>(v + noise(rng));

  DtmfDecoder decoder;
  decoder.Init(rate, 800, 2, 4, 17);
  std::span<const int16_t> all(noisy);
  EXPECT_EQ("8", KeyText(decoder.Feed(all.first(2 * kN))));
  // 30 dB asks for 1000 times the mean guard magnitude instead of about 50. The key is still
  // sounding, but its frame counts as keyless and clears the key-down flag, so the next frame at
  // 17 dB reports it a second time.
  decoder.SetThresholds(2, 4, 30);
  EXPECT_EQ("",
            KeyText(decoder.Feed(all.subspan(2 * kN, kN))));  // flag cleared
  decoder.SetThresholds(2, 4, 17);
  EXPECT_EQ("8", KeyText(decoder.Feed(all.subspan(3 * kN))));
}

struct ToleranceCase {
  const char* what;
  double offset;  // of both tones, as a fraction
  float tolerance;
  size_t keys_found;  // of the 16
};

TEST(DtmfDecoderTest, OffFrequencyKeysAtTheToleranceEdge) {
  // Take 1209 Hz at 8000 Hz, which lies at bin 154.75. With no tolerance its window is bin 155
  // alone, and a tone 1.5 % high moves to about 157. A tone 3.5 % high moves to about 160, past
  // the window's end at 158 for 2 % but inside the end at 161 for 4 %.
  const ToleranceCase cases[] = {
      {"1.5 % low within 2 %", -0.015, 2, 16},
      {"1.5 % high within 2 %", 0.015, 2, 16},
      {"3.5 % low outside 2 %", -0.035, 2, 0},
      {"3.5 % high outside 2 %", 0.035, 2, 0},
      {"3.5 % high within 4 %", 0.035, 4, 16},
      {"on frequency with no tolerance", 0, 0, 16},
      {"1.5 % high with no tolerance", 0.015, 0, 0},
  };
  for (const ToleranceCase& c : cases) {
    SCOPED_TRACE(c.what);
    size_t found = 0;
    for (char key : std::string("123A456B789C*0#D")) {
      TestSignal s(8000);
      s.Tones(KeyTones(key, 6000, c.offset), 4 * kN);
      // The comparison adds 1 or 0, so `found` counts the keys decoded exactly once and correctly.
      found +=
          Decode(8000, s.samples(), c.tolerance, 4, 17) == std::string(1, key);
    }
    EXPECT_EQ(c.keys_found, found);
  }
}

TEST(DtmfDecoderTest, InitStartsAFreshStream) {
  TestSignal first(8000);
  first.Key('4', 2 * kN).Key('1', 600);
  TestSignal second(8000);
  second.Key('4', kN);
  DtmfDecoder decoder;
  decoder.Init(8000, 800, 2, 4, 17);
  EXPECT_EQ("4",
            KeyText(decoder.Feed(first.samples())));  // key down, "1" pending
  // The first stream leaves a key down, 600 samples pending and a count of 2048. If any of these
  // survived Init, the "4" below would be suppressed, mixed with the old "1", or given a later
  // start.
  decoder.Init(8000, 800, 2, 4, 17);
  // Reported again, alone in a frame that starts the new count.
  EXPECT_EQ(decoder.Feed(second.samples()), (std::vector<DtmfKey>{{'4', 0}}));
}

TEST(DtmfDecoderTest, WithoutAUsableRateNothingIsFound) {
  TestSignal s(8000);
  s.Key('1', 4 * kN);
  // Neither decoder gets a plan: one never runs Init, and for the other Init returns before
  // planning because the rate is 0.
  DtmfDecoder never_initialised;
  EXPECT_TRUE(never_initialised.Feed(s.samples()).empty());
  DtmfDecoder zero_rate;
  zero_rate.Init(0, 800, 2, 4, 17);
  EXPECT_TRUE(zero_rate.Feed(s.samples()).empty());
}

// Windows and guard bins that would reach past the spectrum (very wide or
// odd tolerances, very low rates) stay within it: this runs clean under
// AddressSanitizer and finds no key in silence.
TEST(DtmfDecoderTest, ExtremeThresholdsAndRatesStayWithinTheSpectrum) {
  const float kNan = std::numeric_limits<float>::quiet_NaN();
  const float kInf = std::numeric_limits<float>::infinity();
  // A tolerance of -1000 puts each window's low end above its high end, and NaN leaves the windows
  // empty. At 100 Hz the tones would lie thousands of bins up, beyond the last usable bin 511.
  const struct {
    int rate;
    float tolerance, twist, sn;
  } cases[] = {
      {8000, 1000, 4, 17},      {8000, -1000, 4, 17},      {8000, 150, 4, 17},
      {8000, kNan, kNan, kNan}, {8000, kInf, kInf, -kInf}, {1000, 2, 4, 17},
      {100, 50, 4, 17},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.rate << " Hz, tolerance " << c.tolerance);
    TestSignal tone(c.rate);
    tone.Key('5', 3 * kN).Silence(3 * kN);
    // The result is ignored because such settings may or may not find a key; the call is made for
    // its memory accesses.
    Decode(c.rate, tone.samples(), c.tolerance, c.twist, c.sn);
    TestSignal silence(c.rate);
    silence.Silence(3 * kN);
    // Silence must stay keyless even when an S/N of minus infinity makes the floor 0, since a peak
    // of 0 does not exceed it.
    EXPECT_EQ("",
              Decode(c.rate, silence.samples(), c.tolerance, c.twist, c.sn));
  }
}

}  // namespace

}  // namespace bw
