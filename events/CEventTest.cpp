#include <gtest/gtest.h>

#include "events/CEvent.h"
#include "events/EventArchive.h"
#include "platform/testing/TimeZoneOverride.h"

namespace bw {

namespace {

std::string Le32(uint32_t v) {
  return std::string{static_cast<char>(v), static_cast<char>(v >> 8),
                     static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

// An event whose every field holds a value of its own.
CEvent Distinct() {
  CEvent e;
  e.Name = "Morning";
  e.EventType = 1;
  e.Source = "/srv/id.txt";
  e.Reserved1 = 7;
  e.LastRun = 1000;
  // Has no place in ExpectedRecord, and ApplyDefaults must leave it alone.
  e.NextRun = 99;
  e.ScheduleKind = 2;
  e.StartTime = 2000;
  e.StartDate = 3000;
  e.EndDateEnabled = 1;
  e.EndDate = 4000;
  e.RepeatEnabled = 1;
  e.RepeatInterval = 30;
  e.RepeatUnit = 0;
  e.RepeatUntil = 5000;
  e.EveryNDays = 3;
  e.EveryNWeeks = 2;
  e.Weekdays = {1, 0, 1, 0, 1, 0, 0};
  e.DayOfMonth = 15;
  e.WeekOrdinal = 4;
  e.WeekdayIndex = 5;
  e.Months = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // A time before 1970, to check the sign: -6000 is stored as 0xFFFFE890, low byte first.
  e.RunDate = -6000;
  e.DtmfTrigger = "*12";
  e.Reserved2 = "r2";
  e.Reserved3 = "r3";
  return e;
}

// Version-2 layout: marker text and version (9 bytes), Name (8), EventType (4), Source (12), the
// fixed-size fields (87), then three short texts (10); 130 bytes in total.
std::string ExpectedRecord() {
  std::string b = std::string("\x04$VER") + Le32(2) + "\x07Morning" + Le32(1) +
                  "\x0B/srv/id.txt";
  for (uint32_t v :
       {7u, 1000u, 2u, 2000u, 3000u, 1u, 4000u, 1u, 30u, 0u, 5000u, 3u, 2u}) {
    b += Le32(v);
  }
  // The explicit length is needed because the literal holds zero bytes, where a plain C string
  // would end.
  b += std::string("\x01\x00\x01\x00\x01\x00\x00", 7);
  b += Le32(15) + Le32(4) + Le32(5);
  b += std::string("\x01\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x01", 12);
  b += Le32(static_cast<uint32_t>(-6000));
  b += "\x03*12\x02r2\x02r3";
  return b;
}

// A difference in NextRun goes unnoticed here, so the tests check that field separately.
bool SameStoredFields(const CEvent& a, const CEvent& b) {
  ArchiveWriter wa, wb;
  a.Serialize(wa);
  b.Serialize(wb);
  return wa.Bytes() == wb.Bytes();
}

TEST(CEventTest, SerializeWritesTheRecordLayout) {
  ArchiveWriter writer;
  Distinct().Serialize(writer);
  EXPECT_EQ(writer.Bytes(), ExpectedRecord());
  // Items 6 to 24 take 87 bytes: from after Source to before DtmfTrigger.
  const size_t fixed_start = 5 + 4 + 8 + 4 + 12;
  // 87 = 13 integers (52) + 7 weekday bytes + 3 integers (12) + 12 month bytes + RunDate (4). The
  // 10 taken off are the trailing texts with their one-byte prefixes.
  EXPECT_EQ(writer.Bytes().size() - fixed_start - 10, 87u);
}

TEST(CEventTest, ReadingFillsEveryStoredFieldButNotNextRun) {
  const std::string bytes = ExpectedRecord();
  ArchiveReader reader(bytes);
  CEvent e;
  e.NextRun = 42;
  ASSERT_TRUE(e.Serialize(reader).IsOk());
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(e.NextRun, 42);
  EXPECT_TRUE(SameStoredFields(e, Distinct()));
}

TEST(CEventTest, VersionOneRecordHasNoMarkerAndNoTrailingTexts) {
  std::string v1 = ExpectedRecord();
  v1.erase(0, 9);             // no "$VER" and no version
  v1.resize(v1.size() - 10);  // no DtmfTrigger, Reserved2, Reserved3
  ArchiveReader reader(v1);
  CEvent e;
  e.DtmfTrigger = "as before";
  ASSERT_TRUE(e.Serialize(reader).IsOk());
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(e.Name, "Morning");
  EXPECT_EQ(e.RunDate, -6000);
  EXPECT_EQ(e.DtmfTrigger, "as before");

  ArchiveWriter writer;  // written back as version 2
  e.Serialize(writer);
  EXPECT_EQ(writer.Bytes().substr(0, 9), std::string("\x04$VER") + Le32(2));
}

TEST(CEventTest, EmptyFirstTextAndShortRecordsFail) {
  {
    // Length 1 makes this a single zero byte, the prefix of an empty text. An empty string would
    // fail as incomplete instead.
    const std::string empty_name("\x00", 1);
    ArchiveReader reader(empty_name);
    CEvent e;
    EXPECT_EQ(e.Serialize(reader).Key(), "kEventRecordEmpty");
  }
  const std::string full = ExpectedRecord();
  // Cuts at the very start, inside the marker, just before Name, inside LastRun (which begins at
  // byte 37), and one byte short of the end.
  for (size_t cut :
       {size_t{0}, size_t{3}, size_t{9}, size_t{40}, full.size() - 1}) {
    SCOPED_TRACE(cut);
    const std::string bytes = full.substr(0, cut);
    ArchiveReader reader(bytes);
    CEvent e;
    EXPECT_EQ(e.Serialize(reader).Key(), "kEventRecordIncomplete");
  }
}

TEST(CEventTest, CopyToKeepsTheTargetsNextRun) {
  const CEvent source = Distinct();
  CEvent target;
  target.NextRun = 123;
  EXPECT_EQ(&source.CopyTo(target), &target);
  EXPECT_EQ(target.NextRun, 123);
  EXPECT_TRUE(SameStoredFields(source, target));

  const std::unique_ptr<CEvent> copy = source.Copy();
  EXPECT_EQ(copy->NextRun, 0);
  EXPECT_TRUE(SameStoredFields(source, *copy));
}

TEST(CEventTest, DefaultsOfANewEvent) {
  TimeZoneOverride tz("Europe/Berlin");
  const std::time_t now = Local(2024, 6, 12, 14, 25, 31);
  CEvent e = Distinct();
  e.ApplyDefaults(now);
  EXPECT_EQ(e.Name, "New Event");
  EXPECT_EQ(e.EventType, 0);
  EXPECT_EQ(e.Source, "");
  EXPECT_EQ(e.Reserved1, 0);
  EXPECT_EQ(e.LastRun, 0);
  EXPECT_EQ(e.NextRun, 99);  // untouched
  EXPECT_EQ(e.ScheduleKind, 0);
  for (EventTime t : {e.StartTime, e.StartDate, e.EndDate, e.RunDate}) {
    EXPECT_EQ(t, now);
  }
  EXPECT_EQ(e.EndDateEnabled, 0);
  EXPECT_EQ(e.RepeatEnabled, 0);
  EXPECT_EQ(e.RepeatInterval, 1);
  EXPECT_EQ(e.RepeatUnit, 1);
  EXPECT_EQ(e.RepeatUntil, Local(2024, 6, 12, 23, 59, 59));
  EXPECT_EQ(e.EveryNDays, 1);
  EXPECT_EQ(e.EveryNWeeks, 1);
  EXPECT_EQ(e.Weekdays, (std::array<uint8_t, 7>{1, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(e.DayOfMonth, 1);
  EXPECT_EQ(e.WeekOrdinal, 1);
  EXPECT_EQ(e.WeekdayIndex, 0);
  EXPECT_EQ(e.Months,
            (std::array<uint8_t, 12>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(e.DtmfTrigger, "");
  EXPECT_EQ(e.Reserved2, "");
  EXPECT_EQ(e.Reserved3, "");
}

}  // namespace

}  // namespace bw
