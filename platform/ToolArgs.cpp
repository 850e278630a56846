#include "platform/ToolArgs.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace bw {

namespace {
bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}
}  // namespace

ToolArgs::ToolArgs(int argc, char** argv, std::vector<std::string> valued,
                   std::vector<std::string> flags) {
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (!options_ended && a == "--") {
      options_ended = true;
      continue;
    }
    if (options_ended || a.rfind("--", 0) != 0) {
      positional_.push_back(a);
      continue;
    }
    const size_t eq = a.find('=');
    const std::string option = a.substr(0, eq);
    const std::string name = option.substr(2);
    if (Contains(flags, name)) {
      if (eq != std::string::npos) {
        SetProblem(Problem::kFlagWithValue, option, a.substr(eq + 1),
                   "option " + option + " takes no value");
        return;
      }
      options_[name] = "";
    } else if (Contains(valued, name)) {
      if (eq != std::string::npos) {
        options_[name] = a.substr(eq + 1);
      } else if (i + 1 < argc) {
        options_[name] = argv[++i];
      } else {
        SetProblem(Problem::kNeedsValue, option, "",
                   "option " + option + " needs a value");
        return;
      }
    } else {
      SetProblem(Problem::kUnknownOption, option, "", "unknown option " + a);
      return;
    }
  }
}

void ToolArgs::SetProblem(Problem problem, std::string option,
                          std::string value, std::string text) {
  problem_ = problem;
  problem_option_ = std::move(option);
  problem_value_ = std::move(value);
  error_ = std::move(text);
}

std::string ToolArgs::Text(const std::string& name,
                           const std::string& fallback) const {
  auto it = options_.find(name);
  return it == options_.end() ? fallback : it->second;
}

std::optional<long> ToolArgs::Number(const std::string& name, long fallback,
                                     long lo, long hi) {
  auto it = options_.find(name);
  if (it == options_.end()) return fallback;
  return Parse(it->second, "--" + name, lo, hi);
}

std::optional<long> ToolArgs::Parse(const std::string& text,
                                    const std::string& what, long lo, long hi) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || v < lo || v > hi) {
    SetProblem(Problem::kNotWholeNumber, what, text,
               what + " must be a whole number from " + std::to_string(lo) +
                   " to " + std::to_string(hi) + ", not \"" + text + "\"");
    return std::nullopt;
  }
  return v;
}

std::optional<double> ToolArgs::Real(const std::string& name, double fallback) {
  auto it = options_.find(name);
  if (it == options_.end()) return fallback;
  std::string_view text = it->second;
  if (text.starts_with('+')) text.remove_prefix(1);
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end ||
      !std::isfinite(value)) {
    SetProblem(Problem::kNotNumber, "--" + name, it->second,
               "--" + name + " must be a number, not \"" + it->second + "\"");
    return std::nullopt;
  }
  return value;
}

int ToolArgs::Fail(const char* command, const std::string& message,
                   const char* usage) {
  std::fprintf(stderr, "tarnhollow-tool %s: %s\nusage: tarnhollow-tool %s %s\n",
               command, message.c_str(), command, usage);
  return 2;
}

}  // namespace bw
