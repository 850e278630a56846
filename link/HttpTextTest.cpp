#include <gtest/gtest.h>

#include "link/HttpText.h"

namespace bw {
namespace {

TEST(HttpTextTest, SplitMergesRunsAndDropsEmptyPieces) {
  struct Case {
    const char* text;
    const char* delimiters;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"GET / HTTP/1.0", " ", {"GET", "/", "HTTP/1.0"}},
      {"  GET   /  ", " ", {"GET", "/"}},
      {"", " ", {}},
      {"   ", " ", {}},
      {"a\r\n\r\nb\n", "\r\n", {"a", "b"}},
      {"user:pass:word", ":", {"user", "pass", "word"}},
      {":pass", ":", {"pass"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.pieces, SplitText(c.text, c.delimiters));
  }
}

TEST(HttpTextTest, UrlDecodeKeepsAnIncompletePercentAsItIs) {
  struct Case {
    const char* what;
    std::string text;
    std::string decoded;
  };
  const Case cases[] = {
      {"plus is a space", "a+b", "a b"},
      {"two hex digits", "%41%62%2f", "Ab/"},
      {"upper and lower hex", "%4a%4A", "JJ"},
      {"percent at the end", "abc%", "abc%"},
      {"one digit at the end", "abc%4", "abc%4"},
      {"a non-hex digit", "%4g%zz", "%4g%zz"},
      {"encoded percent", "%2541", "%41"},
      {"a NUL byte", "a%00b", std::string("a\0b", 3)},
      {"a high byte", "%ff", "\xff"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.decoded, UrlDecode(c.text));
  }
}

TEST(HttpTextTest, FieldsAreDecodedLowerCasedAndKeptInOrder) {
  FieldMap fields;
  ParseFields("TX=on&Annc&evt_Morning+Net=on&&tx=%41&cwtest=", fields);
  const FieldMap expected = {
      {"tx", "on"}, {"annc", ""}, {"evt_morning net", "on"},
      {"", ""},     {"tx", "A"},  {"cwtest", ""}};
  EXPECT_EQ(expected, fields);
  const auto [first, last] = fields.equal_range("tx");
  ASSERT_EQ(2, std::distance(first, last));
  EXPECT_EQ("on", first->second);  // arrival order within one name

  FieldMap none;
  ParseFields("", none);
  EXPECT_TRUE(none.empty());
}

TEST(HttpTextTest, Base64DecodesGroupsOfFour) {
  struct Case {
    const char* what;
    const char* text;
    std::string decoded;
  };
  const Case cases[] = {
      {"three bytes", "YWJj", "abc"},
      {"one padded", "YWI=", "ab"},
      {"two padded", "YQ==", "a"},
      {"short final group ignored", "YWJjYQ", "abc"},
      {"bad group gives nothing", "YW*jYWJj", "abc"},
      {"user and password", "dXNlcjpzZWNyZXQ=", "user:secret"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.decoded, DecodeBase64(c.text));
  }
}

TEST(HttpTextTest, BasicCredentialsNeedExactlyUserAndPassword) {
  struct Case {
    const char* what;
    const char* header;
    bool found;
    const char* user;
    const char* password;
  };
  const Case cases[] = {
      {"Basic", "Basic dXNlcjpzZWNyZXQ=", true, "user", "secret"},
      {"BASIC", "BASIC dXNlcjpzZWNyZXQ=", true, "user", "secret"},
      {"extra spaces", "  basic   dXNlcjpzZWNyZXQ=  ", true, "user", "secret"},
      {"other scheme", "Bearer dXNlcjpzZWNyZXQ=", false, "", ""},
      {"no token", "Basic", false, "", ""},
      {"three words", "Basic dXNlcjpzZWNyZXQ= x", false, "", ""},
      {"empty password", "Basic dXNlcjo=", false, "", ""},     // "user:"
      {"empty user", "Basic OnNlY3JldA==", false, "", ""},     // ":secret"
      {"colon in password", "Basic dTpwOnc=", false, "", ""},  // "u:p:w"
      {"no colon", "Basic dXNlcg==", false, "", ""},           // "user"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<BasicCredentials> got = ParseBasicCredentials(c.header);
    ASSERT_EQ(c.found, got.has_value());
    if (!got) continue;
    EXPECT_EQ(c.user, got->user);
    EXPECT_EQ(c.password, got->password);
  }
}

TEST(HttpTextTest, EscapeHtmlLeavesNoMarkup) {
  EXPECT_EQ("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;",
            EscapeHtml("<script>alert(\"x\")</script>"));
  EXPECT_EQ("a&amp;b &#39;c&#39;", EscapeHtml("a&b 'c'"));
  EXPECT_EQ("plain W1AW", EscapeHtml("plain W1AW"));
}

TEST(HttpTextTest, ConstantTimeEqualsComparesWholeTexts) {
  EXPECT_TRUE(ConstantTimeEquals("secret", "secret"));
  EXPECT_TRUE(ConstantTimeEquals("", ""));
  EXPECT_FALSE(ConstantTimeEquals("secret", "Secret"));
  EXPECT_FALSE(ConstantTimeEquals("secret", "secre"));
  EXPECT_FALSE(ConstantTimeEquals("secre", "secret"));
  EXPECT_FALSE(ConstantTimeEquals("", "x"));
  EXPECT_FALSE(ConstantTimeEquals(std::string("a\0", 2), "a"));
}

}  // namespace
}  // namespace bw
