#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "audio/MeasureBlock.h"

namespace bw {

namespace {

struct MeasureCase {
  const char* what;
  std::vector<int16_t> samples;
  BlockStats expected;  // minimum, peak, mean, rms
};

const MeasureCase kCases[] = {
    {"empty block", {}, {0, 0, 0, 0}},
    {"silence", {0, 0, 0}, {0, 0, 0, 0}},
    {"one sample", {-7}, {7, 7, 7, 7}},
    {"absolute values", {3, -4}, {3, 4, 3, 3}},  // rms sqrt(12.5)
    {"mean truncates", {1, 2}, {1, 2, 1, 1}},    // 3 / 2, sqrt(2.5)
    {"rms truncates", {2, 3}, {2, 3, 2, 2}},     // sqrt(6.5) = 2.55
    {"a zero is overwritten by the next sample", {5, 0, 7}, {7, 7, 4, 4}},
    {"a zero at the end stays",
     {5, 9, 0},
     {0, 9, 4, 5}},  // sqrt(106 / 3) = 5.94
    {"zeros in a row stay zero",
     {5, 0, 0},
     {0, 5, 1, 2}},  // sqrt(25 / 3) = 2.88
    {"a zero first is overwritten",
     {0, 4, 6},
     {4, 6, 3, 4}},  // sqrt(52 / 3) = 4.16
    {"full scale negative", {-32768, 32767}, {32767, 32768, 32767, 32767}},
};

TEST(MeasureBlockTest, FollowsTheTable) {
  for (const MeasureCase& c : kCases) {
    SCOPED_TRACE(c.what);
    std::vector<std::byte> bytes(c.samples.size() * 2);
    if (!bytes.empty())
      std::memcpy(bytes.data(), c.samples.data(), bytes.size());
    const BlockStats s =
        MeasureBlock(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(s.minimum, c.expected.minimum);
    EXPECT_EQ(s.peak, c.expected.peak);
    EXPECT_EQ(s.mean, c.expected.mean);
    EXPECT_EQ(s.rms, c.expected.rms);
  }
}

TEST(MeasureBlockTest, LongFullScaleBlockDoesNotOverflow) {
  // 10 s at 22050 Hz of full scale: sums far beyond 32 bits.
  std::vector<int16_t> samples(220500, -32768);
  const BlockStats s =
      MeasureBlock(reinterpret_cast<const std::byte*>(samples.data()),
                   static_cast<int>(samples.size() * 2));
  EXPECT_EQ(s, (BlockStats{32768, 32768, 32768, 32768}));
}

TEST(MeasureBlockTest, OddByteAndUnalignedStartAreHandled) {
  // Samples 100 and -200 from an odd address, then one stray byte.
  std::vector<std::byte> bytes(6);
  const int16_t a = 100, b = -200;
  std::memcpy(bytes.data() + 1, &a, 2);
  std::memcpy(bytes.data() + 3, &b, 2);
  EXPECT_EQ(MeasureBlock(bytes.data() + 1, 5),
            (BlockStats{100, 200, 150, 158}));
  EXPECT_EQ(MeasureBlock(bytes.data(), -2), BlockStats{});
  EXPECT_EQ(MeasureBlock(nullptr, 100), BlockStats{});
}

}  // namespace

}  // namespace bw
