#include <gtest/gtest.h>

#include "app/tool/PrintableText.h"

namespace bw {
namespace {

TEST(PrintableTextTest, NothingInANameCanSteerTheTerminal) {
  struct Case {
    const char* what;
    std::string text;
    std::string printed;
  };
  const Case cases[] = {
      {"plain text stays", "Morning net", "Morning net"},
      {"UTF-8 stays", "Z\xc3\xbcrich", "Z\xc3\xbcrich"},
      {"an escape sequence", "\x1b[2J\x1b]0;owned\x07",
       "\\x1B[2J\\x1B]0;owned\\x07"},
      {"a tab would split the line", "a\tb", "a\\tb"},
      {"a line feed would start a new one", "a\nb", "a\\x0Ab"},
      {"a backslash, so escapes stay unambiguous", "a\\x41", "a\\\\x41"},
      {"bytes that are no UTF-8",
       "\x9b"
       "1m\xff",
       "\\x9B1m\\xFF"},
      {"delete", "\x7f", "\\x7F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.printed, PrintableText(c.text));
  }
}

}  // namespace
}  // namespace bw
