#include "events/LocalCalendar.h"

#include <cerrno>
#include <cstdint>

namespace bw {

namespace {

int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - (a % b != 0 && (a < 0) != (b < 0));
}
int64_t FloorMod(int64_t a, int64_t b) { return a - FloorDiv(a, b) * b; }

constexpr int64_t kSecondsPerDay = 86400;
// Offsets lie within −12 h and +14 h, so the offsets two days either side
// of the wall-clock value bracket the instant it stands for.
constexpr int64_t kBracket = 2 * kSecondsPerDay;

bool LocalFields(std::time_t t, std::tm& tm) {
  return localtime_r(&t, &tm) != nullptr;
}

std::optional<long> OffsetAt(std::time_t t) {
  std::tm tm{};
  if (!LocalFields(t, tm)) return std::nullopt;
  return tm.tm_gmtoff;
}

// Whether the clock shows `wall` (local fields as seconds) at the instant
// wall − offset, that is whether `offset` is the one in force then.
bool Shows(int64_t wall, long offset) {
  const std::optional<long> actual =
      OffsetAt(static_cast<std::time_t>(wall - offset));
  return actual && *actual == offset;
}

// The C library's own answer, for zones whose offset changes twice within
// a few days around `wall` (none that the tz database knows today).
std::optional<std::time_t> MktimeFallback(const LocalDate& date,
                                          const TimeOfDay& time) {
  const int64_t year = date.year - 1900;
  if (year < INT32_MIN || year > INT32_MAX) return std::nullopt;
  std::tm tm{};
  tm.tm_year = static_cast<int>(year);
  tm.tm_mon = date.month - 1;
  tm.tm_mday = date.day;
  tm.tm_hour = time.hour;
  tm.tm_min = time.minute;
  tm.tm_sec = time.second;
  tm.tm_isdst = -1;
  errno = 0;
  const std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1) && errno != 0) return std::nullopt;
  return t;
}

}  // namespace

int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  year += FloorDiv(month - 1, 12);
  const int64_t m = FloorMod(month - 1, 12) + 1;
  const int64_t y = year - (m <= 2);
  const int64_t era = FloorDiv(y, 400);
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + (day - 1);
}

LocalDate CivilFromDays(int64_t days) {
  const int64_t z = days + 719468;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return LocalDate{yoe + era * 400 + (month <= 2), month, day};
}

LocalDate NormalizeDate(int64_t year, int64_t month, int64_t day) {
  return CivilFromDays(DaysFromCivil(year, month, day));
}

LocalDate AddDays(const LocalDate& date, int64_t days) {
  return CivilFromDays(DaysFromCivil(date.year, date.month, date.day) + days);
}

int64_t DaysBetween(const LocalDate& from, const LocalDate& to) {
  return DaysFromCivil(to.year, to.month, to.day) -
         DaysFromCivil(from.year, from.month, from.day);
}

int WeekdayIndex(const LocalDate& date) {
  // 1970-01-01 was a Thursday, index 3.
  return static_cast<int>(
      FloorMod(DaysFromCivil(date.year, date.month, date.day) + 3, 7));
}

LocalDate LocalDateOf(std::time_t t) {
  std::tm tm{};
  if (!LocalFields(t, tm)) return LocalDate{};
  return LocalDate{int64_t{tm.tm_year} + 1900, tm.tm_mon + 1, tm.tm_mday};
}

TimeOfDay LocalTimeOfDay(std::time_t t) {
  std::tm tm{};
  if (!LocalFields(t, tm)) return TimeOfDay{};
  return TimeOfDay{tm.tm_hour, tm.tm_min, tm.tm_sec};
}

int SecondsIntoDay(std::time_t t) {
  const TimeOfDay time = LocalTimeOfDay(t);
  return 3600 * time.hour + 60 * time.minute + time.second;
}

std::optional<std::time_t> MakeLocalTime(const LocalDate& date,
                                         const TimeOfDay& time,
                                         RepeatedHour repeated) {
  const int64_t wall =
      DaysFromCivil(date.year, date.month, date.day) * kSecondsPerDay +
      int64_t{time.hour} * 3600 + int64_t{time.minute} * 60 + time.second;
  const std::optional<long> before =
      OffsetAt(static_cast<std::time_t>(wall - kBracket));
  const std::optional<long> after =
      OffsetAt(static_cast<std::time_t>(wall + kBracket));
  if (!before || !after) return std::nullopt;
  if (*before == *after) {
    if (Shows(wall, *before)) return static_cast<std::time_t>(wall - *before);
    return MktimeFallback(date, time);
  }
  const bool shows_before = Shows(wall, *before);
  const bool shows_after = Shows(wall, *after);
  const std::time_t with_before = static_cast<std::time_t>(wall - *before);
  const std::time_t with_after = static_cast<std::time_t>(wall - *after);
  if (shows_before && shows_after) {  // the clock shows this time twice
    const bool earlier_is_before = with_before < with_after;
    return (repeated == RepeatedHour::kEarlier) == earlier_is_before
               ? with_before
               : with_after;
  }
  if (shows_before) return with_before;
  if (shows_after) return with_after;
  // In the gap of a spring-forward change: the offset before the change
  // moves the time forward by the gap's length.
  return with_before;
}

std::optional<std::time_t> DayStart(std::time_t t) {
  return MakeLocalTime(LocalDateOf(t), TimeOfDay{});
}

std::time_t TruncateSeconds(std::time_t t) {
  return t - LocalTimeOfDay(t).second;
}

}  // namespace bw
