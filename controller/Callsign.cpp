#include "controller/Callsign.h"

namespace bw {

namespace {

bool IsAsciiAlnum(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= '0' && c <= '9');
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' ||
         c == '\f';
}

}  // namespace

std::string NormalizeCallsign(std::string_view text) {
  std::string call;
  for (char c : text) {
    if (IsAsciiAlnum(c) || c == '/') {
      call += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    } else if (!IsBlank(c)) {
      return {};
    }
    if (call.size() > kMaxCallsignLength) return {};
  }
  return call;
}

}  // namespace bw
