#include <gtest/gtest.h>

#include <vector>

#include "audio/SelectLineFormat.h"

namespace bw {

namespace {

struct Offer {
  uint32_t rate;
  // When set, the fake device takes the rate only in the pass that allows mapping.
  bool needs_mapping;
};

struct SelectCase {
  const char* what;
  std::vector<Offer> device;  // the formats the device takes
  std::optional<uint32_t> expected_rate;
};

const SelectCase kCases[] = {
    {"8000 Hz taken first", {{7200, false}, {8000, false}}, 8000},
    {"7200 Hz when 8000 is not", {{7200, false}}, 7200},
    {"a plain 7200 beats a mapped 8000", {{8000, true}, {7200, false}}, 7200},
    {"the mapped pass when nothing plain", {{7200, true}, {8000, true}}, 8000},
    {"nothing", {}, std::nullopt},
};

TEST(SelectLineFormatTest, FirstAcceptedFormatOfTheTwoPasses) {
  for (const SelectCase& c : kCases) {
    SCOPED_TRACE(c.what);
    std::vector<std::pair<uint32_t, bool>> asked;
    const auto accepts = [&](const WaveFormat& f, bool mapping) {
      asked.emplace_back(f.samples_per_sec, mapping);
      for (const Offer& o : c.device) {
        if (o.rate == f.samples_per_sec && (mapping || !o.needs_mapping))
          return true;
      }
      return false;
    };
    const std::optional<WaveFormat> got = SelectLineFormat(accepts);
    ASSERT_EQ(got.has_value(), c.expected_rate.has_value());
    if (got) {
      EXPECT_EQ(*got, WaveFormat::Pcm(*c.expected_rate));
    }
    for (const WaveFormat& f : LineFormats()) {
      EXPECT_TRUE(f.IsPcm());
      EXPECT_EQ(f.block_align, 2);
    }
    if (!got) {
      const std::vector<std::pair<uint32_t, bool>> all = {
          {8000, false}, {7200, false}, {8000, true}, {7200, true}};
      EXPECT_EQ(asked, all) << "both passes, in the list's order";
    }
  }
}

TEST(SelectLineFormatTest, ListHoldsTheVoiceFormats) {
  ASSERT_EQ(LineFormats().size(), 2u);
  // 8000 samples of 2 bytes each; 7200 of them give the 14400 below.
  EXPECT_EQ(LineFormats()[0].avg_bytes_per_sec, 16000u);
  EXPECT_EQ(LineFormats()[1].avg_bytes_per_sec, 14400u);
}

}  // namespace

}  // namespace bw
