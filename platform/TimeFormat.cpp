#include "platform/TimeFormat.h"

#include <cstdint>
#include <cstdio>

namespace bw {

namespace {

void AppendNumber(std::string& out, int64_t value, int width,
                  bool no_zero_pad) {
  char digits[32];
  // Width 2 turns 5 into "05"; width 1 leaves it as "5" and never cuts a longer number.
  std::snprintf(digits, sizeof digits, "%0*lld", no_zero_pad ? 1 : width,
                static_cast<long long>(value));
  out += digits;
}

void AppendByStrftime(std::string& out, char conversion, const std::tm& tm) {
  const char pattern[3] = {'%', conversion, '\0'};
  char buffer[128];
  // strftime returns 0 when the text is empty or does not fit, and then nothing is added.
  const size_t n = std::strftime(buffer, sizeof buffer, pattern, &tm);
  out.append(buffer, n);
}

}  // namespace

// The conversions the station's patterns use are written here, so that the
// texts do not depend on the user's locale ("%p" is always AM or PM); any
// other conversion goes to strftime.
std::string FormatTm(std::string_view pattern, const std::tm& tm) {
  // Widened before adding, so a tm_year near the top of int cannot overflow.
  const int64_t year = int64_t{tm.tm_year} + 1900;
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    // A lone "%" at the end has no conversion and is copied as it is.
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
        // Hours 0 and 12 both show as 12, and 15 shows as 3.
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
        // The remainder of a negative year is negative; this brings -5 to 95.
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

std::string FormatLocalTime(std::string_view pattern, std::time_t t) {
  std::tm tm{};
  if (localtime_r(&t, &tm) == nullptr) return {};
  return FormatTm(pattern, tm);
}

}  // namespace bw
