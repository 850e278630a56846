#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/RingDetector.h"

namespace bw {

namespace {

struct RingCase {
  const char* what;
  std::vector<std::string> blocks;
  std::vector<int> rings;  // per block
};

// Codes "12" and "22" check that "2" must be the whole line. The byte before RING in the noise
// case is not a space, so trimming leaves it and the line no longer starts with RING.
const RingCase kRingCases[] = {
    {"one verbose ring", {"\r\nRING\r\n"}, {1}},
    {"RING split across blocks counts once, at its end",
     {"\r\nRI", "NG", "\r\n"},
     {0, 0, 1}},
    {"two rings in one block", {"\r\nRING\r\n\r\nRING\r\n"}, {2}},
    {"numeric result code 2 (V0)", {"2\r", "2\r"}, {1, 1}},
    {"numeric 2 split from its CR", {"2", "\r"}, {0, 1}},
    {"other numeric codes are no ring", {"0\r3\r12\r22\r"}, {0}},
    {"distinctive ring words", {"\r\nRING 1\r\n\r\nRING A\r\n"}, {2}},
    {"RINGING and other results are no ring",
     {"\r\nRINGING\r\n\r\nNO CARRIER\r\n\r\nOK\r\n"},
     {0}},
    {"caller id between rings",
     {"\r\nRING\r\n\r\nDATE = 0321\r\nNMBR = 5551212\r\n", "\r\nRING\r\n"},
     {1, 1}},
    {"line noise containing RING is no ring",
     {"xxRINGxx\r\n", "\x01RING\r\n"},
     {0, 0}},
    {"a ring without its line end yet", {"\r\nRING"}, {0}},
    {"spaces around are allowed", {"  RING \r\n"}, {1}},
};

TEST(RingDetectorTest, RingsFollowTheTable) {
  for (const RingCase& c : kRingCases) {
    SCOPED_TRACE(c.what);
    // New for each case, but kept across its blocks, since a split line relies on what the earlier
    // blocks left behind.
    RingDetector detector;
    std::vector<int> rings;
    for (const std::string& block : c.blocks) {
      rings.push_back(detector.Feed(std::span(
          reinterpret_cast<const uint8_t*>(block.data()), block.size())));
    }
    EXPECT_EQ(c.rings, rings);
  }
}

TEST(RingDetectorTest, AnOverlongLineIsDroppedAndTheNextLineCounts) {
  RingDetector detector;
  // 138 characters with RING directly behind them on the same line: the 129th drops the line and
  // the rest is skipped up to the CR. The LF then ends an empty line, and the second RING gives
  // the one ring expected.
  const std::string junk(RingDetector::kMaxLine + 10, 'R');
  const std::string text = junk + "RING\r\nRING\r\n";
  EXPECT_EQ(
      1, detector.Feed(std::span(reinterpret_cast<const uint8_t*>(text.data()),
                                 text.size())));
}

}  // namespace

}  // namespace bw
