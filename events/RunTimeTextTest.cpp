#include <gtest/gtest.h>

#include "events/CEvent.h"
#include "events/RunTimeText.h"
#include "platform/TimeFormat.h"
#include "platform/testing/TimeZoneOverride.h"

namespace bw {

namespace {

TEST(RunTimeTextTest, TimeFormatsFollowThe24HourSetting) {
  TimeZoneOverride tz("Europe/Berlin");
  EXPECT_EQ(TimeOfDayFormat(true), "%H:%M");
  EXPECT_EQ(TimeOfDayFormat(false), "%#I:%M %p");
  const struct {
    int hour, minute;
    const char* h24;
    const char* h12;
  } cases[] = {
      {8, 5, "08:05", "8:05 AM"},
      {0, 0, "00:00", "12:00 AM"},
      {12, 30, "12:30", "12:30 PM"},
      {23, 59, "23:59", "11:59 PM"},
  };
  for (const auto& c : cases) {
    const std::time_t t = Local(2002, 3, 4, c.hour, c.minute);
    EXPECT_EQ(FormatLocalTime(TimeOfDayFormat(true), t), c.h24);
    EXPECT_EQ(FormatLocalTime(TimeOfDayFormat(false), t), c.h12);
  }
  EXPECT_EQ(FormatLocalTime("%#m/%#d/%y", Local(2002, 3, 4)), "3/4/02");
  EXPECT_EQ(FormatLocalTime("%m/%d/%Y %%", Local(2010, 11, 25)),
            "11/25/2010 %");
  EXPECT_EQ(FormatLocalTime("%a", Local(2002, 3, 4)),
            "Mon");  // through strftime
}

TEST(RunTimeTextTest, RelativeWordsForNearbyDays) {
  TimeZoneOverride tz("America/New_York");
  const std::time_t now = Local(2002, 3, 6, 0, 30);
  EXPECT_EQ(FormatRunTime(Local(2002, 3, 6, 14, 30), now, true), "14:30 Today");
  EXPECT_EQ(FormatRunTime(Local(2002, 3, 7, 8, 0), now, false),
            "8:00 AM Tomorrow");
  // An hour earlier, but the evening before: local dates count.
  EXPECT_EQ(FormatRunTime(Local(2002, 3, 5, 23, 30), now, false),
            "11:30 PM Yesterday");
  EXPECT_EQ(FormatRunTime(Local(2002, 3, 4, 8, 0), now, false),
            "8:00 AM 3/4/02");
  EXPECT_EQ(FormatRunTime(Local(2002, 3, 8, 8, 0), now, false),
            "8:00 AM 3/8/02");
}

TEST(RunTimeTextTest, NeverAndExpired) {
  TimeZoneOverride tz("UTC");
  CEvent e;
  e.NextRun = 0;
  EXPECT_EQ(e.GetLastRunText(1000, false), "Never");
  EXPECT_EQ(e.GetNextRunText(false, 1000, false), "Expired");
  e.LastRun = 3600 * 9;
  e.NextRun = 3600 * 30;
  EXPECT_EQ(e.GetLastRunText(3600 * 10, false), "9:00 AM Today");
  EXPECT_EQ(e.GetNextRunText(false, 3600 * 10, true), "06:00 Tomorrow");
}

}  // namespace

}  // namespace bw
