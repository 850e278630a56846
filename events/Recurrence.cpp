#include "events/Recurrence.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "events/CEvent.h"
#include "events/LocalCalendar.h"

namespace bw {

namespace {

bool Selected(uint8_t flag) { return flag != 0; }

void NextMonth(int64_t& year, int& month) {
  if (++month > 12) {
    month = 1;
    ++year;
  }
}

// Up to 12 months on from (year, month), the first whose flag is set; with
// no month selected, the same month a year later.
void MonthSearch(const CEvent& e, int64_t& year, int& month) {
  for (int i = 0; i < 12 && !Selected(e.Months[month - 1]); ++i) {
    NextMonth(year, month);
  }
}

// The date of the n-th weekday `w` (0 Monday) counted from the first of the
// month; a fifth weekday the month lacks falls in the month after.
LocalDate NthWeekdayOfMonth(int64_t year, int month, int w, int n) {
  const LocalDate first{year, month, 1};
  const int d1 = (WeekdayIndex(first) + 1) % 7;  // 0 Sunday … 6 Saturday
  const int offset = (((w + 2) % 7) - d1 + 6) % 7;
  return AddDays(first, offset + 7 * (n - 1));
}

// The fields of a schedule as the walk uses them, fixed once per call.
struct Walk {
  const CEvent& e;
  LocalDate start_date;
  TimeOfDay start_time;
  TimeOfDay until_time;
  int64_t every_n_days;
  int64_t every_n_weeks;
  int64_t day_of_month;
  int week_ordinal;
  int weekday_index;

  // `date` at the start time; 0 when the C library cannot represent it.
  std::time_t At(const LocalDate& date) const {
    const std::optional<std::time_t> t = MakeLocalTime(date, start_time);
    return t ? *t : 0;
  }

  // A later run on `cur`'s own day, or nullopt when the repeat gives none.
  std::optional<std::time_t> Repeat(std::time_t cur) const {
    const LocalDate day = LocalDateOf(cur);
    const std::optional<std::time_t> until =
        MakeLocalTime(day, until_time, RepeatedHour::kLater);
    const std::optional<std::time_t> first = MakeLocalTime(day, start_time);
    if (!until || !first || *first > *until) return std::nullopt;
    if (*first > cur) return *first;
    const int64_t step =
        int64_t{e.RepeatInterval} * (e.RepeatUnit == 0 ? 60 : 3600);
    if (step < 1) return std::nullopt;
    const std::time_t next = *first + ((cur - *first) / step + 1) * step;
    if (next > *until) return std::nullopt;
    return next;
  }

  std::time_t Daily(std::time_t cur) const {
    if (cur == 0) return At(start_date);
    return At(AddDays(LocalDateOf(cur), every_n_days));
  }

  std::time_t Weekly(std::time_t cur) const {
    if (cur == 0) {
      LocalDate d = start_date;
      for (int i = 0; i < 7 && !Selected(e.Weekdays[WeekdayIndex(d)]); ++i) {
        d = AddDays(d, 1);
      }
      return At(d);
    }
    LocalDate d = AddDays(LocalDateOf(cur), 1);
    int w = WeekdayIndex(d);
    if (w != 0) {  // the rest of the last run's Monday-to-Sunday week
      for (; w <= 6; ++w, d = AddDays(d, 1)) {
        if (Selected(e.Weekdays[w])) return At(d);
      }
    }
    d = AddDays(d, 7 * every_n_weeks - 7);  // d was the following Monday
    for (w = 0; w <= 6; ++w, d = AddDays(d, 1)) {
      if (Selected(e.Weekdays[w])) return At(d);
    }
    return At(d);
  }

  std::time_t MonthlyByDay(std::time_t cur) const {
    int64_t year = start_date.year;
    int month = start_date.month;
    if (cur == 0) {
      if (start_date.day > day_of_month) NextMonth(year, month);
    } else {
      const LocalDate last = LocalDateOf(cur);
      year = last.year;
      month = last.month;
      NextMonth(year, month);
      MonthSearch(e, year, month);
    }
    // A day the month lacks carries over into the next month; that month
    // is checked again, and the carried-over day moves to a selected one.
    const LocalDate carried = NormalizeDate(year, month, day_of_month);
    year = carried.year;
    month = carried.month;
    MonthSearch(e, year, month);
    return At(NormalizeDate(year, month, carried.day));
  }

  std::time_t MonthlyByWeekday(std::time_t cur) const {
    int64_t year = start_date.year;
    int month = start_date.month;
    if (cur == 0) {
      if (NthWeekdayOfMonth(year, month, weekday_index, week_ordinal) <
          start_date) {
        NextMonth(year, month);
      }
    } else {
      const LocalDate last = LocalDateOf(cur);
      year = last.year;
      month = last.month;
      NextMonth(year, month);
    }
    MonthSearch(e, year, month);
    return At(NthWeekdayOfMonth(year, month, weekday_index, week_ordinal));
  }

  std::time_t ByKind(std::time_t cur) const {
    switch (e.ScheduleKind) {
      case kDaily:
        return Daily(cur);
      case kWeekly:
        return Weekly(cur);
      case kMonthly:
        return e.DayOfMonth != 0 ? MonthlyByDay(cur) : MonthlyByWeekday(cur);
      case kOnce:
        return cur == 0 ? At(LocalDateOf(e.RunDate)) : 0;
      default:
        return 0;
    }
  }
};

}  // namespace

int EffectiveWeekOrdinal(const CEvent& event) {
  return std::clamp(event.WeekOrdinal, 1, 5);
}

int EffectiveWeekdayIndex(const CEvent& event) {
  return ((event.WeekdayIndex % 7) + 7) % 7;
}

std::time_t NextRunTime(const CEvent& e, std::time_t now) {
  const Walk walk{e,
                  LocalDateOf(e.StartDate),
                  LocalTimeOfDay(e.StartTime),
                  LocalTimeOfDay(e.RepeatUntil),
                  std::max<int64_t>(e.EveryNDays, 1),
                  std::max<int64_t>(e.EveryNWeeks, 1),
                  std::clamp<int64_t>(e.DayOfMonth, 1, 31),
                  EffectiveWeekOrdinal(e),
                  EffectiveWeekdayIndex(e)};
  const std::optional<std::time_t> start =
      MakeLocalTime(walk.start_date, TimeOfDay{});
  std::optional<std::time_t> limit;
  if (e.EndDateEnabled != 0) {
    limit = MakeLocalTime(LocalDateOf(e.EndDate), TimeOfDay{23, 59, 59},
                          RepeatedHour::kLater);
    if (!limit) return 0;
  }
  if (!start) return 0;
  const LocalDate today = LocalDateOf(now);

  std::time_t cur = e.LastRun;
  for (int pass = 1;; ++pass) {
    std::optional<std::time_t> result;
    if (cur != 0 && e.RepeatEnabled != 0 && LocalDateOf(cur) == today) {
      result = walk.Repeat(cur);
    }
    if (!result) result = walk.ByKind(cur);

    if (limit && *result > *limit) return 0;
    if (*result == 0) return 0;
    if ((*result >= now && *result >= *start) || pass == kMaxRecurrencePasses) {
      return *result;
    }
    cur = *result;
  }
}

}  // namespace bw
