#include <gtest/gtest.h>

#include <vector>

#include "audio/AutoGainControl.h"
#include "audio/LevelCurve.h"

namespace bw {

namespace {

std::vector<int16_t> Block(int16_t peak, int n = 1102) {
  std::vector<int16_t> b(n, 0);
  b[n / 2] = peak;
  return b;
}

TEST(AutoGainControlTest, LoudBlockSetsTheGainToWhatItsPeakAllows) {
  AutoGainControl agc;
  auto b = Block(16383);
  agc.Process(b, 1000);
  EXPECT_DOUBLE_EQ(agc.Gain(), 2.0);
  EXPECT_EQ(b[551], 32766);
  EXPECT_EQ(agc.GainPercent(), 3);  // (2 - 0.1) * 100 / 49.9
}

TEST(AutoGainControlTest,
     SilenceNeverLowersTheGainAndItGrowsBackFromTheLastCut) {
  AutoGainControl agc;
  auto loud = Block(16383);
  agc.Process(loud, 1000);
  auto quiet = Block(0);
  agc.Process(quiet, 1100);
  EXPECT_DOUBLE_EQ(agc.Gain(), 2.05);  // 100 ms * 0.0005
  agc.Process(quiet, 1200);
  // Measured from the cut, which growth does not move: 2.05 + 0.1.
  EXPECT_DOUBLE_EQ(agc.Gain(), 2.15);
  agc.Process(quiet, 1000 + 200000);
  EXPECT_DOUBLE_EQ(agc.Gain(), 50.0);  // capped
}

TEST(AutoGainControlTest, GainStaysWithinItsLimitsAndSamplesWithin32766) {
  AutoGainControl agc;
  EXPECT_EQ(agc.GainPercent(), 100);
  auto full = Block(-32768);
  agc.Process(full, 5);
  EXPECT_DOUBLE_EQ(agc.Gain(), 32766.0 / 32768.0);
  EXPECT_EQ(full[551], -32766);  // clamped, not -32767
  // Quiet samples at top gain are clamped too.
  AutoGainControl fresh;
  std::vector<int16_t> b = {1000, -1000, 10};
  fresh.Process(b, 0);
  EXPECT_DOUBLE_EQ(fresh.Gain(), 32.766);  // 32766 / 1000
  EXPECT_EQ(b[2], 327);                    // trunc(10 * 32.766)
}

// The loudest 16-bit sample allows 32766 / 32768, far above kMinGain
// (0.1), so 16-bit audio never reaches that floor: the lowest gain is
// what a full-scale peak allows, however often it comes, and the meter
// then reads 1 %.
TEST(AutoGainControlTest, TheLowestGainIsWhatAFullScalePeakAllows) {
  const struct {
    int16_t peak;
    double gain;
  } kCases[] = {{-32768, 32766.0 / 32768.0}, {32767, 32766.0 / 32767.0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.peak);
    AutoGainControl agc;
    uint32_t now = 0;
    for (int round = 0; round < 3; ++round, now += 1000) {
      auto loud = Block(c.peak);
      agc.Process(loud, now);
      EXPECT_DOUBLE_EQ(c.gain, agc.Gain());
      EXPECT_EQ(1, agc.GainPercent());
      EXPECT_EQ(c.peak < 0 ? -32766 : 32766, loud[551]);
      auto quiet = Block(0);
      agc.Process(quiet, now + 500);  // grows back a little in between
      EXPECT_GT(agc.Gain(), c.gain);
    }
  }
}

TEST(AutoGainControlTest, LongBlocksAreLevelledInChunks) {
  AutoGainControl agc;
  std::vector<int16_t> b(30000, 0);
  b[100] = 100;     // first chunk: gain 50 is fine for it (5000)
  b[25000] = 8000;  // second chunk cuts the gain to 4.0957...
  agc.Process(b, 0);
  EXPECT_EQ(b[100], 5000);
  EXPECT_EQ(b[25000], 32766);
}

TEST(LevelCurveTest, FirstPointAtOrAboveTheArgumentWithoutInterpolation) {
  struct Case {
    double arg, curve, inverse;
  };
  const Case cases[] = {
      {0.5, 0.269, 0.767}, {0.51, 0.291, 0.767},  {0.1, 0.092, 0.133},
      {-1.0, 0.0, 0.0},    {2.0, 1.0, 1.0},       {0.0, 0.0, 0.0},
      {1.0, 1.0, 1.0},     {0.034, 0.083, 0.033},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    EXPECT_DOUBLE_EQ(LevelCurve(c.arg), c.curve);
    EXPECT_DOUBLE_EQ(LevelCurveInverse(c.arg), c.inverse);
  }
}

}  // namespace

}  // namespace bw
