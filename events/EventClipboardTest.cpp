#include <gtest/gtest.h>

#include "events/EventArchive.h"
#include "events/EventClipboard.h"

namespace bw {

namespace {

CEvent Sample() {
  CEvent e;
  e.ApplyDefaults(1'100'000'000);
  e.Name = "Net reminder";
  e.LastRun = 1'100'003'600;
  e.DtmfTrigger = "*5";
  return e;
}

TEST(EventClipboardTest, DataIsTheRecordAndTheNameWithAZeroByte) {
  const CEvent e = Sample();
  const EventClipboardData data = MakeEventClipboardData(e);
  ArchiveWriter w;
  e.Serialize(w);
  EXPECT_EQ(data.record, w.Bytes());
  // 12 characters and the zero byte; without the length the string would stop before the zero.
  EXPECT_EQ(data.plain_text, std::string("Net reminder\0", 13));
  EXPECT_EQ(kEventClipboardFormat, "Bellwarden Event");
}

TEST(EventClipboardTest, ReadsOneRecordFromTheStartOfALongerBlock) {
  const EventClipboardData data = MakeEventClipboardData(Sample());
  Result<std::unique_ptr<CEvent>> read =
      ReadEventClipboardRecord(data.record + std::string(300, '\xEE'));
  ASSERT_TRUE(read.IsOk());
  EXPECT_EQ((*read)->Name, "Net reminder");
  EXPECT_EQ((*read)->LastRun, 1'100'003'600);
  EXPECT_EQ((*read)->DtmfTrigger, "*5");
  EXPECT_EQ((*read)->NextRun, 0);
}

TEST(EventClipboardTest, IncompleteBlockIsRefused) {
  const std::string record = MakeEventClipboardData(Sample()).record;
  // An empty block, a record missing its last byte, and a block whose first text is empty.
  for (const std::string& block :
       {std::string(), record.substr(0, record.size() - 1),
        std::string("\x00\x01", 2)}) {
    Result<std::unique_ptr<CEvent>> read = ReadEventClipboardRecord(block);
    ASSERT_FALSE(read.IsOk());
    EXPECT_EQ(read.Error().Key(), "kEventClipboardIncomplete");
  }
}

}  // namespace

}  // namespace bw
