#include <gtest/gtest.h>

#include "link/CarrierScript.h"
#include "resources/MessageTable.h"

namespace bw {

namespace {

using Changes = std::vector<CarrierChange>;

struct GoodCase {
  const char* what;
  const char* text;
  Changes expected;
};

const GoodCase kGoodCases[] = {
    {"whole seconds", "2 on\n14 off\n", {{2000, true}, {14000, false}}},
    {"decimals to the millisecond",
     "0.5 on\n1.25 off\n2.1239 on",
     {{500, true}, {1250, false}, {2123, true}}},
    {"comments, blank lines, tabs and CR LF",
     "# a user keys up\r\n\r\n  3\ton \r\n4   off\r\n",
     {{3000, true}, {4000, false}}},
    {"two changes at one time", "5 on\n5 off\n", {{5000, true}, {5000, false}}},
    {"nothing at all", "", {}},
};

TEST(CarrierScriptTest, ReadsChanges) {
  for (const GoodCase& c : kGoodCases) {
    SCOPED_TRACE(c.what);
    Result<Changes> parsed = ParseCarrierScript(c.text);
    ASSERT_TRUE(parsed.IsOk()) << parsed.Error().Insert(2);
    EXPECT_EQ(c.expected, *parsed);
  }
}

struct BadCase {
  const char* what;
  const char* text;
  const char* line;
};

constexpr BadCase kBadCases[] = {
    {"an unknown word", "1 on\n2 of\n", "2"},
    {"no word", "1\n", "1"},
    {"no time", "on\n", "1"},
    {"a negative time", "-1 on\n", "1"},
    {"a time that is no number", "1e3 on\n", "1"},
    {"something after the word", "1 on now\n", "1"},
    {"times going back", "# start\n5 on\n4 off\n", "3"},
    {"a time past 100 days", "99999999 on\n", "1"},
};

TEST(CarrierScriptTest, NamesTheFirstBadLine) {
  for (const BadCase& c : kBadCases) {
    SCOPED_TRACE(c.what);
    Result<Changes> parsed = ParseCarrierScript(c.text);
    ASSERT_FALSE(parsed.IsOk());
    EXPECT_EQ("kCarrierLineBad", parsed.Error().Key());
    EXPECT_EQ(c.line, parsed.Error().Insert(1));
    EXPECT_NE(FormatMessage(parsed.Error().Key(), parsed.Error().Insert(1),
                            parsed.Error().Insert(2))
                  .find("Line " + std::string(c.line) + " of the carrier file"),
              std::string::npos);
  }
}

}  // namespace

}  // namespace bw
