#include "events/RunTimeText.h"

#include <cstdint>
#include <cstdio>

#include "events/LocalCalendar.h"

namespace {

void AppendNumber(std::string& out, int64_t value, int width,
                  bool no_zero_pad) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%0*lld", no_zero_pad ? 1 : width,
                static_cast<long long>(value));
  out += digits;
}

void AppendByStrftime(std::string& out, char conversion, const std::tm& tm) {
  const char pattern[3] = {'%', conversion, '\0'};
  char buffer[128];
  const size_t n = std::strftime(buffer, sizeof buffer, pattern, &tm);
  out.append(buffer, n);
}

}  // namespace

std::string_view TimeOfDayFormat(bool twenty_four_hour) {
  return twenty_four_hour ? "%H:%M" : "%#I:%M %p";
}

std::string FormatEventTime(std::string_view pattern, std::time_t t) {
  std::tm tm{};
  if (localtime_r(&t, &tm) == nullptr) return {};
  const int64_t year = int64_t{tm.tm_year} + 1900;
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%' || i + 1 == pattern.size()) {
      out += pattern[i];
      continue;
    }
    bool no_zero_pad = false;
    if (pattern[i + 1] == '#' && i + 2 < pattern.size()) {
      no_zero_pad = true;
      ++i;
    }
    const char conversion = pattern[++i];
    switch (conversion) {
      case 'H':
        AppendNumber(out, tm.tm_hour, 2, no_zero_pad);
        break;
      case 'I':
        AppendNumber(out, tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12, 2,
                     no_zero_pad);
        break;
      case 'M':
        AppendNumber(out, tm.tm_min, 2, no_zero_pad);
        break;
      case 'S':
        AppendNumber(out, tm.tm_sec, 2, no_zero_pad);
        break;
      case 'd':
        AppendNumber(out, tm.tm_mday, 2, no_zero_pad);
        break;
      case 'm':
        AppendNumber(out, tm.tm_mon + 1, 2, no_zero_pad);
        break;
      case 'y':
        AppendNumber(out, ((year % 100) + 100) % 100, 2, no_zero_pad);
        break;
      case 'Y':
        AppendNumber(out, year, 1, no_zero_pad);
        break;
      case 'p':
        out += tm.tm_hour < 12 ? "AM" : "PM";
        break;
      case '%':
        out += '%';
        break;
      default:
        AppendByStrftime(out, conversion, tm);
        break;
    }
  }
  return out;
}

std::string FormatRunTime(std::time_t t, std::time_t now,
                          bool twenty_four_hour) {
  std::string text = FormatEventTime(TimeOfDayFormat(twenty_four_hour), t);
  text += ' ';
  switch (DaysBetween(LocalDateOf(t), LocalDateOf(now))) {
    case 0:
      text += "Today";
      break;
    case 1:
      text += "Yesterday";
      break;
    case -1:
      text += "Tomorrow";
      break;
    default:
      text += FormatEventTime("%#m/%#d/%y", t);
      break;
  }
  return text;
}
