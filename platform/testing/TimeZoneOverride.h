// TimeZoneOverride: sets TZ (setenv + tzset) for its lifetime and restores
// the old value, so a test of local times runs the same on every machine.
// Local: local fields to a time_t by the C library itself, an oracle that
// is independent of the station's own calendar code.
//
// Threads: TZ is the process's; no other thread may read local times
// while one of these is made or destroyed.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace bw {

class TimeZoneOverride {
 public:
  explicit TimeZoneOverride(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  TimeZoneOverride(const TimeZoneOverride&) = delete;
  TimeZoneOverride& operator=(const TimeZoneOverride&) = delete;
  ~TimeZoneOverride() {
    if (old_) {
      ::setenv("TZ", old_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  std::optional<std::string> old_;
};

// mktime of local fields with the daylight-saving flag -1. Use it only for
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
