// Test helpers for the events tests: a scoped time zone and local times
// made by the C library itself, as an oracle independent of LocalCalendar.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace bw {

// Sets TZ (setenv + tzset) for its lifetime and restores the old value.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;
  ~ScopedTimeZone() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

// mktime of local fields with the daylight-saving flag −1. Use it only for
// times that the clock shows once.
inline std::time_t Local(int year, int month, int day, int hour = 0,
                         int minute = 0, int second = 0) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

}  // namespace bw
