// The text rules of the control page's requests: splitting, URL decoding,
// form fields, Basic credentials, and the escaping of what the page shows.
//
// URL decoding: "+" is a space; "%" with two hexadecimal digits is the byte
// they name; a "%" not followed by two hexadecimal digits stands for
// itself, and so does every other character.
//
// Threads: pure functions, callable from any thread.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

// Field name (lower-cased) -> values, in the order they arrived.
using FieldMap = std::multimap<std::string, std::string>;

struct BasicCredentials {
  std::string user;
  std::string password;
};

// Splits `text` on any of `delimiters`: runs of delimiters are one
// separator, leading and trailing ones are ignored, and no piece is empty.
std::vector<std::string> SplitText(std::string_view text,
                                   std::string_view delimiters);

std::string UrlDecode(std::string_view text);
std::string LowerCase(std::string_view text);

// Adds the fields of a query text or form body: pieces separated by "&"
// (an empty piece is a field with an empty name), each "name=value" or a
// bare name with an empty value, both URL-decoded, the name lower-cased.
void ParseFields(std::string_view text, FieldMap& fields);

// Base64 in groups of four: a final short group is ignored, a group with
// a character outside the alphabet gives nothing, "=" ends a group early.
std::string DecodeBase64(std::string_view text);

// The user and password of an "authorization" value "Basic <base64>" (the
// scheme in any letter case). None unless the decoded text splits on ":"
// into exactly two pieces: a password holding ":", or an empty user or
// password, never yields credentials.
std::optional<BasicCredentials> ParseBasicCredentials(std::string_view value);

// `text` with & < > " ' written as character references.
std::string EscapeHtml(std::string_view text);

// Compares in a time that depends only on the lengths, not on where the
// texts differ.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

}  // namespace bw
