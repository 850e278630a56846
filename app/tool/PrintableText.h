// Text read from a file (a damaged or foreign one included) as the tool
// prints it: control characters (terminal escape codes among them), tabs
// and backslashes as escapes ("\x1B", "\t", "\\"), and bytes that are not
// UTF-8 as "\xHH", so that printing a name can never steer the terminal
// or break the tab-separated lines.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/Utf8.h"

namespace bw {

inline std::string PrintableText(std::string_view text) {
  const bool utf8 = IsValidUtf8(text);
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7f || (byte >= 0x80 && !utf8)) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace bw
