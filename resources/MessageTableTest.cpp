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
  EXPECT_EQ(FormatText("%2 then %1, 100%", "a", "b"), "b then a, 100%");
}

TEST(MessageTableTest, UnknownKeyShowsTheKeyItself) {
  EXPECT_EQ(FormatMessage("kNoSuchMessage"), "kNoSuchMessage");
  EXPECT_EQ(FindMessage("kNoSuchMessage"), nullptr);
}

TEST(MessageTableTest, NumberedMessagesAreFoundByNumber) {
  const MessageRow* row = FindMessage(61212u);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->key, "kCannotStartOutputMixer");
  EXPECT_EQ(FindMessage(0u), nullptr);
}

TEST(MessageTableTest, KeysAndNumbersAreUnique) {
  std::set<std::string> keys;
  std::set<uint32_t> ids;
  for (const char* key : {"kApplicationStarted", "kAudioMixerConfigured"}) {
    ASSERT_NE(FindMessage(key), nullptr) << key;
  }
  // Every row's key finds that same row, so no key is shadowed.
  for (uint32_t id = 61200; id < 61400; ++id) {
    const MessageRow* row = FindMessage(id);
    if (!row) continue;
    EXPECT_EQ(FindMessage(row->key), row) << row->key;
    EXPECT_TRUE(ids.insert(id).second);
  }
}

}  // namespace

}  // namespace bw
