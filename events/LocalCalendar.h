// LocalCalendar: the local calendar under the event schedules, in the C
// library's local time zone (the TZ environment).
//
// Every calendar step of a schedule is taken in local calendar fields: a
// day is a local date, not 86400 seconds, so that an event keeps its local
// time of day across the 23- and 25-hour days of a daylight-saving change.
// Dates are proleptic Gregorian and carry over like mktime's fields (day 31
// of April is 1 May, day 0 is the last day of the month before).
//
// Threads: any thread, as long as nobody changes TZ meanwhile (tzset is not
// thread-safe). The functions hold no state of their own.
#pragma once

#include <compare>
#include <cstdint>
#include <ctime>
#include <optional>

namespace bw {

struct LocalDate {
  int64_t year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  friend bool operator==(const LocalDate&, const LocalDate&) = default;
  friend auto operator<=>(const LocalDate&, const LocalDate&) = default;
};

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// Days since 1970-01-01 of the date (year, month, day); any month or day
// carries over, so (2024, 13, 1) is 2025-01-01 and (2024, 3, 0) is 29 Feb.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day);
LocalDate CivilFromDays(int64_t days);
LocalDate NormalizeDate(int64_t year, int64_t month, int64_t day);
LocalDate AddDays(const LocalDate& date, int64_t days);
// to − from, in days.
int64_t DaysBetween(const LocalDate& from, const LocalDate& to);
// 0 Monday … 6 Sunday.
int WeekdayIndex(const LocalDate& date);

// The local date and time of day of `t`. Times that the C library cannot
// convert (beyond its year range) give 1970-01-01 00:00:00.
LocalDate LocalDateOf(std::time_t t);
TimeOfDay LocalTimeOfDay(std::time_t t);
// 3600 × hour + 60 × minute + second of the local time of `t`.
int SecondsIntoDay(std::time_t t);

// Which instant a local time that the clock shows twice (the hour repeated
// when daylight-saving time ends) stands for.
enum class RepeatedHour { kEarlier, kLater };

// The instant at which the local clock shows `date` at `time`, as mktime
// makes it with the daylight-saving flag −1, except that the result never
// depends on earlier calls: a time shown twice gives the occurrence that
// `repeated` names, and a time that does not exist on that date (02:30 on
// a spring-forward day) moves forward by the length of the gap, as mktime
// normalises it (03:30). Time-of-day fields out of range carry over.
// nullopt when the C library cannot represent the result.
std::optional<std::time_t> MakeLocalTime(
    const LocalDate& date, const TimeOfDay& time,
    RepeatedHour repeated = RepeatedHour::kEarlier);

// The local midnight that begins `t`'s day (nullopt as above).
std::optional<std::time_t> DayStart(std::time_t t);
// `t` with the seconds of its local time of day set to 0. Subtracts the
// seconds field, so a time in a repeated hour stays in that occurrence.
std::time_t TruncateSeconds(std::time_t t);

}  // namespace bw
