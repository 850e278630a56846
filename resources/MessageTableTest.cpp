#include <gtest/gtest.h>

#include <set>
#include <string>

#include "resources/MessageTable.h"

namespace bw {

namespace {

TEST(MessageTableTest, InsertsAreReplacedAndAbsentInsertsAreEmpty) {
  EXPECT_EQ(FormatMessage("kCannotStartOutputMixer", "device busy"),
            "Cannot start output audio mixer (device busy)");
  EXPECT_EQ(FormatMessage("kCannotStartOutputMixer"),
            "Cannot start output audio mixer ()");
  // Covers inserts used in reverse order and a final percent sign with nothing after it.
  EXPECT_EQ(FormatText("%2 then %1, 100%", "a", "b"), "b then a, 100%");
}

TEST(MessageTableTest, UnknownKeyShowsTheKeyItself) {
  EXPECT_EQ(FormatMessage("kNoSuchMessage"), "kNoSuchMessage");
  EXPECT_EQ(FindMessage("kNoSuchMessage"), nullptr);
}

TEST(MessageTableTest, NumberedMessagesAreFoundByNumber) {
  // The assertion that follows must stop the test on a missing row, because the key is read
  // through this pointer.
  const MessageRow* row = FindMessage(61212u);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->key, "kCannotStartOutputMixer");
  EXPECT_EQ(FindMessage(0u), nullptr);
}

// A second row with a key or number already used would never be found.
TEST(MessageTableTest, KeysAndNumbersAreUnique) {
  std::set<std::string_view> keys;
  std::set<uint32_t> ids;
  for (const MessageRow& row : AllMessages()) {
    EXPECT_TRUE(keys.insert(row.key).second) << "key used twice: " << row.key;
    if (row.id != 0) {
      EXPECT_TRUE(ids.insert(row.id).second)
          << "number used twice: " << row.id << " (" << row.key << ")";
    }
  }
  EXPECT_GT(keys.count("kApplicationStarted"), 0u);
}

// Inserts are "%1" and "%2" only; "%3" or a stray "%" followed by a digit
// would show up verbatim in the log.
TEST(MessageTableTest, TextsUseOnlyTheTwoInserts) {
  for (const MessageRow& row : AllMessages()) {
    for (size_t at = row.text.find('%'); at != std::string_view::npos;
         at = row.text.find('%', at + 1)) {
      if (at + 1 < row.text.size() && row.text[at + 1] >= '0' &&
          row.text[at + 1] <= '9') {
        EXPECT_TRUE(row.text[at + 1] == '1' || row.text[at + 1] == '2')
            << row.key << ": " << row.text;
      }
    }
  }
}

}  // namespace

}  // namespace bw
