#include <gtest/gtest.h>

#include <random>

#include "events/LocalCalendar.h"
#include "platform/testing/TimeZoneOverride.h"

namespace bw {

namespace {

struct DateCase {
  const char* what;
  int64_t year, month, day;
  LocalDate expected;
};

// Day 0 of January 2024 is 31 December 2023, so day −1 is 30 December; day 366 is still in 2024
// because that is a leap year.
constexpr DateCase kDateCases[] = {
    {"plain date", 2024, 3, 10, {2024, 3, 10}},
    {"31 April carries into May", 2024, 4, 31, {2024, 5, 1}},
    {"30 February of a leap year", 2024, 2, 30, {2024, 3, 1}},
    {"30 February of a common year", 2023, 2, 30, {2023, 3, 2}},
    {"day 0 is the last of the month before", 2024, 3, 0, {2024, 2, 29}},
    {"month 13 is January of the next year", 2024, 13, 5, {2025, 1, 5}},
    {"month 0 is December of the year before", 2024, 0, 5, {2023, 12, 5}},
    {"negative days go back", 2024, 1, -1, {2023, 12, 30}},
    {"a long carry", 2024, 1, 366, {2024, 12, 31}},
    {"before 1970", 1901, 12, 14, {1901, 12, 14}},
};

TEST(LocalCalendarTest, DatesCarryOverLikeMktime) {
  for (const DateCase& c : kDateCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(NormalizeDate(c.year, c.month, c.day), c.expected);
  }
}

TEST(LocalCalendarTest, DaysAndDatesRoundTrip) {
  std::mt19937_64 random(7);
  // A million days is about 2,738 years, so the range covers negative day counts and years below
  // zero. The fixed seed makes a failure repeatable.
  std::uniform_int_distribution<int64_t> days(-1'000'000, 1'000'000);
  for (int i = 0; i < 2000; ++i) {
    const int64_t d = days(random);
    const LocalDate date = CivilFromDays(d);
    ASSERT_EQ(DaysFromCivil(date.year, date.month, date.day), d);
    ASSERT_GE(date.month, 1);
    ASSERT_LE(date.month, 12);
    ASSERT_EQ(AddDays(date, 1), CivilFromDays(d + 1));
  }
  EXPECT_EQ(CivilFromDays(0), (LocalDate{1970, 1, 1}));
  EXPECT_EQ(DaysBetween({2024, 2, 28}, {2024, 3, 1}), 2);
}

TEST(LocalCalendarTest, WeekdayIndexStartsOnMonday) {
  EXPECT_EQ(WeekdayIndex({2002, 3, 4}), 0);   // a Monday
  EXPECT_EQ(WeekdayIndex({2024, 3, 10}), 6);  // a Sunday
  EXPECT_EQ(WeekdayIndex({1970, 1, 1}), 3);   // a Thursday
  // Day −3 from the epoch: a negative day count must still give an index in 0..6, not a negative
  // remainder.
  EXPECT_EQ(WeekdayIndex({1969, 12, 29}), 0);
}

// On every hour that the clock shows once, MakeLocalTime is mktime.
TEST(LocalCalendarTest, MatchesMktimeWhereTheTimeIsUnique) {
  for (const char* zone :
       {"America/New_York", "Europe/Berlin", "Australia/Lord_Howe",
        "America/Sao_Paulo", "UTC", "Asia/Kolkata"}) {
    SCOPED_TRACE(zone);
    TimeZoneOverride tz(zone);
    for (int day = 0; day < 366 * 10; day += 3) {
      const LocalDate date = AddDays({2010, 1, 1}, day);
      for (int hour = 0; hour < 24; ++hour) {
        const TimeOfDay time{hour, 17 * hour % 60, 3};
        const std::optional<std::time_t> earlier = MakeLocalTime(date, time);
        const std::optional<std::time_t> later =
            MakeLocalTime(date, time, RepeatedHour::kLater);
        ASSERT_TRUE(earlier && later);
        if (*earlier != *later) continue;  // shown twice: checked below
        const std::time_t expected =
            Local(static_cast<int>(date.year), date.month, date.day, time.hour,
                  time.minute, time.second);
        ASSERT_EQ(*earlier, expected)
            << date.year << "-" << date.month << "-" << date.day << " " << hour;
      }
    }
  }
}

TEST(LocalCalendarTest, SpringForwardGapMovesForward) {
  TimeZoneOverride tz("America/New_York");
  // 2024-03-10 02:30 does not exist; mktime makes it 03:30 EDT.
  EXPECT_EQ(MakeLocalTime({2024, 3, 10}, {2, 30, 0}),
            Local(2024, 3, 10, 3, 30));
  EXPECT_EQ(MakeLocalTime({2024, 3, 10}, {0, 0, 0}), Local(2024, 3, 10, 0, 0));
  EXPECT_EQ(MakeLocalTime({2024, 3, 10}, {3, 0, 0}),
            Local(2024, 3, 10, 1, 0) + 3600);
}

TEST(LocalCalendarTest, RepeatedHourGivesTheOccurrenceAskedFor) {
  {
    TimeZoneOverride tz("America/New_York");
    const std::time_t first = Local(2024, 11, 3, 0, 30) + 3600;  // 01:30 EDT
    EXPECT_EQ(MakeLocalTime({2024, 11, 3}, {1, 30, 0}), first);
    EXPECT_EQ(MakeLocalTime({2024, 11, 3}, {1, 30, 0}, RepeatedHour::kLater),
              first + 3600);
  }
  {
    TimeZoneOverride tz("Europe/Berlin");
    const std::time_t first = Local(2024, 10, 27, 1, 30) + 3600;  // 02:30 CEST
    EXPECT_EQ(MakeLocalTime({2024, 10, 27}, {2, 30, 0}), first);
    EXPECT_EQ(MakeLocalTime({2024, 10, 27}, {2, 30, 0}, RepeatedHour::kLater),
              first + 3600);
  }
}

TEST(LocalCalendarTest, DayStartIsLocalMidnightOnShortAndLongDays) {
  TimeZoneOverride tz("America/New_York");
  EXPECT_EQ(DayStart(Local(2024, 3, 10, 23, 30)), Local(2024, 3, 10));
  EXPECT_EQ(DayStart(Local(2024, 11, 3, 23, 30)), Local(2024, 11, 3));
  EXPECT_EQ(SecondsIntoDay(Local(2024, 3, 10, 23, 30)), 23 * 3600 + 30 * 60);
}

TEST(LocalCalendarTest, TruncateSecondsStaysInTheRepeatedHour) {
  TimeZoneOverride tz("America/New_York");
  const std::time_t second_occurrence =
      Local(2024, 11, 3, 0, 30) + 2 * 3600 + 45;
  EXPECT_EQ(TruncateSeconds(second_occurrence), second_occurrence - 45);
  EXPECT_EQ(TruncateSeconds(Local(2024, 7, 1, 8, 0, 59)),
            Local(2024, 7, 1, 8, 0, 0));
}

}  // namespace

}  // namespace bw
