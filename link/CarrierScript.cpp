#include "link/CarrierScript.h"

#include <cctype>
#include <string>

namespace bw {

namespace {

constexpr uint64_t kMaxMs = 100ull * 24 * 3600 * 1000;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
    s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
    s.remove_suffix(1);
  return s;
}

// "12", "12.5", "0.125": whole milliseconds (further digits are cut).
bool ParseSeconds(std::string_view text, uint64_t& ms) {
  uint64_t whole = 0;
  size_t i = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
       ++i) {
    whole = whole * 10 + static_cast<uint64_t>(text[i] - '0');
    if (whole * 1000 > kMaxMs) return false;
  }
  if (i == 0) return false;
  uint64_t fraction = 0;
  if (i < text.size()) {
    if (text[i] != '.') return false;
    int digits = 0;
    for (++i; i < text.size(); ++i, ++digits) {
      if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
      if (digits < 3) fraction = fraction * 10 + (text[i] - '0');
    }
    for (; digits < 3; ++digits) fraction *= 10;
  }
  ms = whole * 1000 + fraction;
  return ms <= kMaxMs;
}

}  // namespace

Result<std::vector<CarrierChange>> ParseCarrierScript(std::string_view text) {
  std::vector<CarrierChange> changes;
  int number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{}
                                         : text.substr(end + 1);
    ++number;
    if (line.empty() || line.front() == '#') continue;
    auto bad = [number](const char* why) {
      return Status::Failure("kCarrierLineBad", std::to_string(number), why);
    };
    const size_t space = line.find_first_of(" \t");
    if (space == std::string_view::npos)
      return bad("expected SECONDS on or SECONDS off");
    CarrierChange change;
    if (!ParseSeconds(line.substr(0, space), change.at_ms))
      return bad("the time is not a number of seconds from 0 to 8640000");
    const std::string_view word = Trim(line.substr(space));
    if (word == "on") {
      change.on = true;
    } else if (word != "off") {
      return bad("expected \"on\" or \"off\" after the time");
    }
    if (!changes.empty() && change.at_ms < changes.back().at_ms)
      return bad("the time is earlier than the line before");
    changes.push_back(change);
  }
  return changes;
}

}  // namespace bw
