#include "platform/serial/PortPaths.h"

#include <charconv>
#include <utility>

namespace bw {

std::string PortName(int port) { return "COM" + std::to_string(port); }

std::optional<int> ParsePortName(std::string_view name) {
  constexpr std::string_view kPrefix = "COM";
  if (!name.starts_with(kPrefix)) return std::nullopt;
  std::string_view digits = name.substr(kPrefix.size());
  if (digits.empty() || digits.front() < '1' || digits.front() > '9') {
    return std::nullopt;  // no number, a sign, or a leading zero
  }
  int port = 0;
  auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), port);
  // from_chars stops at the first non-digit, so "COM1x" fails on the end pointer, and
  // "COM99999999999" fails on the range error.
  if (error != std::errc() || end != digits.data() + digits.size())
    return std::nullopt;
  return port;
}

std::string DefaultPortPath(int port) {
  return "/dev/ttyS" + std::to_string(port - 1);
}

PortPathFn PortPathsWith(std::map<int, std::string> overrides) {
  // The closure owns the map, so it does not depend on the caller's argument staying alive.
  return [overrides = std::move(overrides)](int port) {
    auto it = overrides.find(port);
    return it != overrides.end() ? it->second : DefaultPortPath(port);
  };
}

}  // namespace bw
