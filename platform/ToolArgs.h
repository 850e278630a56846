// ToolArgs: the command line of one of the tools' sub-commands (and of the
// station program): positional arguments, "--name value" or "--name=value"
// options, flags, and strict numbers. "--" ends the options: everything
// after it is positional, also when it starts with "--".
//
// The first problem found sticks: Error() words it, Problem() and
// ProblemOption()/ProblemValue() name it for a caller that words its own
// messages. A repeated option keeps its last value.
// Threads: one caller.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bw {

class ToolArgs {
 public:
  enum class Problem {
    kNone,
    kUnknownOption,   // ProblemOption: "--name" as given
    kNeedsValue,      // the option came last, without its value
    kFlagWithValue,   // "--flag=..."
    kNotWholeNumber,  // ProblemValue: the text; or out of its range
    kNotNumber,       // ProblemValue: not a finite number
  };

  // `argv[0]` is the command's name and is skipped. `valued` names the
  // options that take a value, `flags` those that do not.
  ToolArgs(int argc, char** argv, std::vector<std::string> valued,
           std::vector<std::string> flags = {});

  // Empty when the arguments were well-formed.
  const std::string& Error() const { return error_; }
  Problem GetProblem() const { return problem_; }
  const std::string& ProblemOption() const { return problem_option_; }
  const std::string& ProblemValue() const { return problem_value_; }

  const std::vector<std::string>& Positional() const { return positional_; }
  bool Has(const std::string& name) const { return options_.count(name) > 0; }
  // The option's value, or `fallback` when absent.
  std::string Text(const std::string& name,
                   const std::string& fallback = {}) const;

  // The option as a whole number in [lo, hi], `fallback` when absent, or
  // nullopt (with Error set) when it is not such a number.
  std::optional<long> Number(const std::string& name, long fallback, long lo,
                             long hi);
  // `text` as a whole number in [lo, hi]; nullopt (with Error set, naming
  // `what`) when it is not one.
  std::optional<long> Parse(const std::string& text, const std::string& what,
                            long lo, long hi);
  // The option as a finite decimal number (a leading "+" allowed),
  // `fallback` when absent, nullopt (with Error set) when it is not one.
  std::optional<double> Real(const std::string& name, double fallback);

  // Prints "tarnhollow-tool CMD: message" and the usage to stderr; returns 2.
  static int Fail(const char* command, const std::string& message,
                  const char* usage);

 private:
  void SetProblem(Problem problem, std::string option, std::string value,
                  std::string text);

  std::vector<std::string> positional_;
  std::map<std::string, std::string> options_;
  std::string error_;
  Problem problem_ = Problem::kNone;
  std::string problem_option_;
  std::string problem_value_;
};

}  // namespace bw
