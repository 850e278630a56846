#include <gtest/gtest.h>

#include <string>

#include "events/EventArchive.h"

namespace bw {

namespace {

struct PrefixCase {
  const char* what;
  size_t length;
  std::string prefix;
};

// The lengths sit on both sides of each change of form. 70000 is 0x00011170, so its four length
// bytes are 70 11 01 00.
const PrefixCase kPrefixCases[] = {
    {"empty", 0, std::string("\x00", 1)},
    {"longest one-byte length", 254, "\xFE"},
    {"255 needs the 16-bit form", 255, std::string("\xFF\xFF\x00", 3)},
    {"longest 16-bit length", 0xFFFD, "\xFF\xFD\xFF"},
    {"0xFFFE needs the 32-bit form", 0xFFFE,
     std::string("\xFF\xFF\xFF\xFE\xFF\x00\x00", 7)},
    {"beyond 16 bits", 70000, std::string("\xFF\xFF\xFF\x70\x11\x01\x00", 7)},
};

TEST(EventArchiveTest, TextPrefixesHaveOneThreeOrSevenBytes) {
  for (const PrefixCase& c : kPrefixCases) {
    SCOPED_TRACE(c.what);
    const std::string text(c.length, 'x');
    ArchiveWriter writer;
    writer.WriteText(text);
    EXPECT_EQ(writer.Bytes(), c.prefix + text);

    ArchiveReader reader(writer.Bytes());
    std::string back;
    ASSERT_TRUE(reader.ReadText(back));
    EXPECT_EQ(back, text);
    EXPECT_TRUE(reader.AtEnd());
  }
}

TEST(EventArchiveTest, IntegersAreLittleEndian) {
  ArchiveWriter writer;
  writer.WriteU32(0x01020304);
  writer.WriteI32(-2);
  EXPECT_EQ(writer.Bytes(), std::string("\x04\x03\x02\x01\xFE\xFF\xFF\xFF", 8));
  ArchiveReader reader(writer.Bytes());
  uint32_t u = 0;
  int32_t i = 0;
  ASSERT_TRUE(reader.ReadU32(u) && reader.ReadI32(i));
  EXPECT_EQ(u, 0x01020304u);
  EXPECT_EQ(i, -2);
}

TEST(EventArchiveTest, ShortReadsFailAndLeaveTheTargetAlone) {
  // The literal with length 5 is split after \x05 because the hex escape would otherwise swallow
  // the letters abc.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"nothing", ""},
      {"length beyond the end",
       "\x05"
       "abc"},
      {"cut inside the 16-bit length", "\xFF\x10"},
      {"cut inside the 32-bit length", "\xFF\xFF\xFF\x01\x00"},
      {"32-bit length beyond the end",
       std::string("\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 7) + "ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ArchiveReader reader(c.bytes);
    std::string text = "kept";
    EXPECT_FALSE(reader.ReadText(text));
    EXPECT_EQ(text, "kept");
    EXPECT_TRUE(reader.Failed());
    // ReadText went back to its start, so the "abc" case still has four bytes to offer; ReadU32
    // fails there only because the failure is remembered.
    uint32_t value = 9;
    EXPECT_FALSE(reader.ReadU32(value));  // a failed reader stays failed
    EXPECT_EQ(value, 9u);
  }
}

}  // namespace

}  // namespace bw
