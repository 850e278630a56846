#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ToolArgs.h"

namespace bw {

namespace {

// Runs the parser over `args` (the command's name goes first) with the
// options "rate" and "gain" taking values and "quiet" a flag.
struct Parsed {
  std::vector<std::string> words;
  std::vector<char*> argv;
  ToolArgs args;
  explicit Parsed(std::vector<std::string> given)
      : words(Prepend(std::move(given))),
        argv(Pointers(words)),
        args(static_cast<int>(argv.size()), argv.data(), {"rate", "gain"},
             {"quiet"}) {}
  static std::vector<std::string> Prepend(std::vector<std::string> w) {
    w.insert(w.begin(), "cmd");
    return w;
  }
  static std::vector<char*> Pointers(std::vector<std::string>& w) {
    std::vector<char*> p;
    for (std::string& s : w) p.push_back(s.data());
    return p;
  }
};

TEST(ToolArgsTest, OptionsFlagsAndPositionalsInAnyOrder) {
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> positional;
    std::string rate;  // "" when absent
    bool quiet;
  } kCases[] = {
      {"value after the name",
       {"a.wav", "--rate", "8000"},
       {"a.wav"},
       "8000",
       false},
      {"value after =", {"--rate=8000", "a.wav"}, {"a.wav"}, "8000", false},
      {"empty value after =", {"--rate=", "a.wav"}, {"a.wav"}, "", false},
      {"the last of a repeated option",
       {"--rate", "1", "--rate", "2"},
       {},
       "2",
       false},
      {"a flag", {"x", "--quiet", "y"}, {"x", "y"}, "", true},
      {"-- ends the options",
       {"--", "--rate", "-x"},
       {"--rate", "-x"},
       "",
       false},
      {"a single dash is positional", {"-", "-h"}, {"-", "-h"}, "", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Parsed p(c.args);
    EXPECT_EQ("", p.args.Error());
    EXPECT_EQ(c.positional, p.args.Positional());
    EXPECT_EQ(c.rate, p.args.Text("rate"));
    EXPECT_EQ(c.quiet, p.args.Has("quiet"));
  }
}

TEST(ToolArgsTest, TheFirstProblemIsNamed) {
  using P = ToolArgs::Problem;
  const struct {
    std::vector<std::string> args;
    P problem;
    const char* option;
    const char* error;
  } kCases[] = {
      {{"--speed", "3"},
       P::kUnknownOption,
       "--speed",
       "unknown option --speed"},
      {{"--speed=3"}, P::kUnknownOption, "--speed", "unknown option --speed=3"},
      {{"a", "--rate"},
       P::kNeedsValue,
       "--rate",
       "option --rate needs a value"},
      {{"--quiet=yes"},
       P::kFlagWithValue,
       "--quiet",
       "option --quiet takes no value"},
      {{"--nope", "--rate"},
       P::kUnknownOption,
       "--nope",
       "unknown option --nope"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.error);
    Parsed p(c.args);
    EXPECT_EQ(c.problem, p.args.GetProblem());
    EXPECT_EQ(c.option, p.args.ProblemOption());
    EXPECT_EQ(c.error, p.args.Error());
  }
}

TEST(ToolArgsTest, NumbersAreWholeAndInRangeOrNamedAsWrong) {
  const struct {
    const char* rate;
    std::optional<long> value;
  } kCases[] = {
      {"8000", 8000},          {"4000", 4000},
      {"96000", 96000},        {"3999", std::nullopt},
      {"96001", std::nullopt}, {"8k", std::nullopt},
      {"", std::nullopt},      {"99999999999999999999", std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.rate);
    Parsed p({"--rate", c.rate});
    EXPECT_EQ(c.value, p.args.Number("rate", 11025, 4000, 96000));
    if (!c.value) {
      EXPECT_EQ(ToolArgs::Problem::kNotWholeNumber, p.args.GetProblem());
      EXPECT_EQ(c.rate, p.args.ProblemValue());
    }
  }
  Parsed absent({});
  EXPECT_EQ(11025, absent.args.Number("rate", 11025, 4000, 96000));
}

TEST(ToolArgsTest, RealsAreFiniteDecimalsWithAnOptionalPlus) {
  const struct {
    const char* gain;
    std::optional<double> value;
  } kCases[] = {
      {"5", 5.0},
      {"+5.0", 5.0},
      {"-2.5", -2.5},
      {"1e2", 100.0},
      {"++2", std::nullopt},
      {"2%", std::nullopt},
      {"", std::nullopt},
      {"nan", std::nullopt},
      {"inf", std::nullopt},
      {"1e999", std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.gain);
    Parsed p({"--gain", c.gain});
    EXPECT_EQ(c.value, p.args.Real("gain", 1.0));
    if (!c.value) {
      EXPECT_EQ(ToolArgs::Problem::kNotNumber, p.args.GetProblem());
      EXPECT_EQ("--gain", p.args.ProblemOption());
    }
  }
  Parsed absent({});
  EXPECT_EQ(1.0, absent.args.Real("gain", 1.0));
}

}  // namespace

}  // namespace bw
