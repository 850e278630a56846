// DialingRules: how the station turns the digits a radio user keyed into
// the number it dials, the number it shows, and whether the call is long
// distance; and how a dialable number becomes the SIP address of a call.
//
// The location is a setting: its country code and area code, and an
// optional dial prefix (a PBX's "9" for an outside line). For country
// code 1 the North-American forms apply: 7 digits are a number of the home
// area, 10 digits (or 11 beginning with 1) carry their area code, and a
// number outside the home area code is long distance. Other lengths, and
// every number of other countries, are dialled as keyed.
#pragma once

#include <string>

namespace bw {

struct SipAccount;

struct DialingLocation {
  std::string country_code = "1";
  std::string area_code;
  std::string dial_prefix;
};

struct TranslatedNumber {
  std::string dialable;
  std::string displayable;
  bool long_distance = false;
};

TranslatedNumber TranslateNumber(const std::string& digits,
                                 const DialingLocation& location);

// The SIP URI to call for `dialable` on `account`: "user@host[:port]"
// (with or without "sip:") as sip:user@host, a bare number as
// sip:NUMBER@registrar; "#" is escaped. Empty when there is nothing to
// call: no number, a bare number on an account without a registrar, or
// anything beyond a user and a host (parameters, headers, spaces).
std::string SipUriFor(const std::string& dialable, const SipAccount& account);

}  // namespace bw
