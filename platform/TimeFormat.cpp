#include "platform/TimeFormat.h"

std::string FormatTm(std::string_view pattern, const std::tm& tm) {
  // glibc spells "no leading zero" as "%-X"; rewrite "%#X" to that.
  std::string native(pattern);
  for (size_t i = 0; i + 1 < native.size(); ++i) {
    if (native[i] != '%') continue;
    if (native[i + 1] == '#') native[i + 1] = '-';
    ++i;  // skip the conversion character, so "%%#" stays literal
  }
  char buffer[256];
  const size_t n = std::strftime(buffer, sizeof buffer, native.c_str(), &tm);
  return std::string(buffer, n);
}

std::string FormatLocalTime(std::string_view pattern, std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return FormatTm(pattern, tm);
}
