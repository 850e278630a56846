#include <gtest/gtest.h>

#include <string>

#include "controller/Callsign.h"

namespace bw {
namespace {

TEST(CallsignTest, NormalFormOrNothing) {
  struct Case {
    const char* what;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"upper-cased", "n0call", "N0CALL"},
      {"blanks dropped", " VE3 ABC/vy2\t", "VE3ABC/VY2"},
      {"twenty characters", std::string(20, 'K'), std::string(20, 'K')},
      {"twenty-one characters", std::string(21, 'K'), ""},
      {"a thousand characters", std::string(1024, 'K'), ""},
      {"only blanks", "   ", ""},
      {"punctuation CW would not send as meant", "N0CALL!", ""},
      {"a UTF-8 letter", "N0\xc3\x84L", ""},
      {"a control character", "N0\x1b[2JCALL", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(NormalizeCallsign(c.text), c.expected);
  }
}

}  // namespace
}  // namespace bw
