#include <gtest/gtest.h>

#include "platform/telephony/DialingRules.h"
#include "platform/telephony/SipAccount.h"

namespace bw {
namespace {

struct NumberCase {
  const char* what;
  DialingLocation location;
  const char* digits;
  const char* dialable;
  const char* displayable;
  bool long_distance;
};

const DialingLocation kHome555{"1", "555", ""};
const DialingLocation kPbx555{"1", "555", "9"};
const DialingLocation kBritain{"44", "20", ""};

const NumberCase kNumberCases[] = {
    {"seven digits take the home area code", kHome555, "2345678", "5552345678",
     "+1 (555) 234-5678", false},
    {"ten digits carry their own area code", kHome555, "8005551234",
     "18005551234", "+1 (800) 555-1234", true},
    {"eleven digits beginning with 1", kHome555, "18005551234", "18005551234",
     "+1 (800) 555-1234", true},
    {"ten digits in the home area are local", kHome555, "5552345678",
     "5552345678", "+1 (555) 234-5678", false},
    {"eleven digits not beginning with 1 stay as keyed", kHome555,
     "28005551234", "28005551234", "28005551234", false},
    {"five digits stay as keyed", kHome555, "12345", "12345", "12345", false},
    {"star codes stay as keyed", kHome555, "*72", "*72", "*72", false},
    {"the prefix goes before a local number", kPbx555, "2345678", "95552345678",
     "+1 (555) 234-5678", false},
    {"the prefix goes before a long-distance number", kPbx555, "8005551234",
     "918005551234", "+1 (800) 555-1234", true},
    {"the prefix goes before a number kept as keyed", kPbx555, "12345",
     "912345", "12345", false},
    {"another country passes ten digits unchanged", kBritain, "2079460000",
     "2079460000", "2079460000", false},
};

TEST(DialingRulesTest, TranslateNumberFollowsTheTable) {
  for (const NumberCase& c : kNumberCases) {
    SCOPED_TRACE(c.what);
    const TranslatedNumber t = TranslateNumber(c.digits, c.location);
    EXPECT_EQ(c.dialable, t.dialable);
    EXPECT_EQ(c.displayable, t.displayable);
    EXPECT_EQ(c.long_distance, t.long_distance);
  }
}

struct UriCase {
  const char* what;
  const char* registrar;
  const char* dialable;
  const char* uri;  // "" when nothing may be called
};

const UriCase kUriCases[] = {
    {"a number goes to the registrar", "sip.example.net", "5552345678",
     "sip:5552345678@sip.example.net"},
    {"the registrar's port stays", "10.0.0.2:5070", "100",
     "sip:100@10.0.0.2:5070"},
    {"a user at a host is called there", "", "echo@127.0.0.1:5062",
     "sip:echo@127.0.0.1:5062"},
    {"a full URI is taken as it is", "", "sip:echo@127.0.0.1",
     "sip:echo@127.0.0.1"},
    {"a pound sign is escaped", "pbx", "*72#", "sip:*72%23@pbx"},
    {"a bare number without a registrar", "", "5552345678", ""},
    {"nothing to dial", "pbx", "", ""},
    {"a parameter cannot ride along", "pbx", "100;transport=tcp", ""},
    {"a header cannot ride along", "", "a@b?Subject=x", ""},
    {"an angle bracket", "", "a@b>c", ""},
    {"a space", "pbx", "555 1234", ""},
    {"an empty host", "", "echo@", ""},
};

TEST(DialingRulesTest, SipUriForFollowsTheTable) {
  for (const UriCase& c : kUriCases) {
    SCOPED_TRACE(c.what);
    SipAccount account;
    account.registrar = c.registrar;
    EXPECT_EQ(c.uri, SipUriFor(c.dialable, account));
  }
}

}  // namespace
}  // namespace bw
