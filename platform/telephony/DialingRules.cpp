#include "platform/telephony/DialingRules.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/telephony/SipAccount.h"

namespace bw {
namespace {

std::string NorthAmerican(const std::string& area, const std::string& rest) {
  return "+1 (" + area + ") " + rest.substr(0, 3) + "-" + rest.substr(3);
}

bool AllDigits(const std::string& s) {
  return std::all_of(s.begin(), s.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; });
}

}  // namespace

TranslatedNumber TranslateNumber(const std::string& digits,
                                 const DialingLocation& location) {
  TranslatedNumber out{location.dial_prefix + digits, digits, false};
  if (location.country_code != "1" || !AllDigits(digits)) return out;

  std::string area, rest;
  if (digits.size() == 7) {
    area = location.area_code;
    rest = digits;
  } else if (digits.size() == 10) {
    area = digits.substr(0, 3);
    rest = digits.substr(3);
  } else if (digits.size() == 11 && digits[0] == '1') {
    area = digits.substr(1, 3);
    rest = digits.substr(4);
  } else {
    return out;
  }
  out.displayable = NorthAmerican(area, rest);
  if (area == location.area_code) {
    out.dialable = location.dial_prefix + area + rest;  // ten-digit dialing
  } else {
    out.dialable = location.dial_prefix + "1" + area + rest;
    out.long_distance = true;
  }
  return out;
}

std::string SipUriFor(const std::string& dialable, const SipAccount& account) {
  std::string address = dialable;
  if (address.rfind("sip:", 0) == 0) address = address.substr(4);
  const size_t at = address.find('@');
  // What the caller typed names a user and at most a host and port: no
  // parameters, headers or spaces can ride along into the request.
  const auto plain = [](unsigned char c) {
    return std::isalnum(c) != 0 ||
           std::string_view("+*#.-_").find(c) != std::string_view::npos;
  };
  const std::string user = address.substr(0, at);
  if (user.empty() || !std::all_of(user.begin(), user.end(), plain)) return {};
  std::string host;
  if (at != std::string::npos) {
    host = address.substr(at + 1);
    const auto host_char = [](unsigned char c) {
      return std::isalnum(c) != 0 || c == '.' || c == '-' || c == ':';
    };
    if (host.empty() || !std::all_of(host.begin(), host.end(), host_char)) {
      return {};
    }
  } else {
    host = account.registrar;
    if (host.empty()) return {};
  }
  std::string escaped;
  for (char c : user)
    escaped += c == '#' ? std::string("%23") : std::string(1, c);
  return "sip:" + escaped + "@" + host;
}

}  // namespace bw
