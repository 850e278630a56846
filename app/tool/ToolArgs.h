// Argument handling shared by the tool's sub-commands: positional
// arguments, "--name value" options and strict whole numbers.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bw {

class ToolArgs {
 public:
  // `valued` names the options that take a value, `flags` those that do
  // not. Anything else starting with "--" is an error.
  ToolArgs(int argc, char** argv, std::vector<std::string> valued,
           std::vector<std::string> flags = {}) {
    for (int i = 1; i < argc; ++i) {
      const std::string a = argv[i];
      if (a.rfind("--", 0) != 0 || a == "--") {
        positional_.push_back(a);
        continue;
      }
      const std::string name = a.substr(2);
      if (Contains(flags, name)) {
        options_[name] = "";
      } else if (Contains(valued, name)) {
        if (i + 1 >= argc) {
          error_ = "option " + a + " needs a value";
          return;
        }
        options_[name] = argv[++i];
      } else {
        error_ = "unknown option " + a;
        return;
      }
    }
  }

  // Empty when the arguments were well-formed.
  const std::string& Error() const { return error_; }
  const std::vector<std::string>& Positional() const { return positional_; }
  bool Has(const std::string& name) const { return options_.count(name) > 0; }
  // The option's value, or `fallback` when absent.
  std::string Text(const std::string& name,
                   const std::string& fallback = {}) const {
    auto it = options_.find(name);
    return it == options_.end() ? fallback : it->second;
  }

  // The option as a whole number in [lo, hi], `fallback` when absent, or
  // nullopt (with Error set) when it is not such a number.
  std::optional<long> Number(const std::string& name, long fallback, long lo,
                             long hi) {
    auto it = options_.find(name);
    if (it == options_.end()) return fallback;
    return Parse(it->second, "--" + name, lo, hi);
  }

  // `text` as a whole number in [lo, hi]; nullopt (with Error set, naming
  // `what`) when it is not one.
  std::optional<long> Parse(const std::string& text, const std::string& what,
                            long lo, long hi) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || v < lo || v > hi) {
      error_ = what + " must be a whole number from " + std::to_string(lo) +
               " to " + std::to_string(hi) + ", not \"" + text + "\"";
      return std::nullopt;
    }
    return v;
  }

  // Prints "tarnhollow-tool CMD: message" and the usage to stderr; returns 2.
  static int Fail(const char* command, const std::string& message,
                  const char* usage) {
    std::fprintf(stderr,
                 "tarnhollow-tool %s: %s\nusage: tarnhollow-tool %s %s\n",
                 command, message.c_str(), command, usage);
    return 2;
  }

 private:
  static bool Contains(const std::vector<std::string>& v,
                       const std::string& s) {
    for (const auto& x : v) {
      if (x == s) return true;
    }
    return false;
  }
  std::vector<std::string> positional_;
  std::map<std::string, std::string> options_;
  std::string error_;
};

}  // namespace bw
