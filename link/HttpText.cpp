#include "link/HttpText.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace bw {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of a Base64 character, 64 for "=", -1 outside the alphabet.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  if (c == '=') return 64;
  return -1;
}

}  // namespace

std::vector<std::string> SplitText(std::string_view text,
                                   std::string_view delimiters) {
  std::vector<std::string> pieces;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t start = text.find_first_not_of(delimiters, pos);
    if (start == std::string_view::npos) break;
    size_t end = text.find_first_of(delimiters, start);
    if (end == std::string_view::npos) end = text.size();
    pieces.emplace_back(text.substr(start, end - start));
    pos = end;
  }
  return pieces;
}

std::string UrlDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
               HexValue(text[i + 2]) >= 0) {
      out +=
          static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

void ParseFields(std::string_view text, FieldMap& fields) {
  if (text.empty()) return;
  size_t pos = 0;
  for (;;) {
    const size_t end = std::min(text.find('&', pos), text.size());
    const std::string_view piece = text.substr(pos, end - pos);
    const size_t eq = piece.find('=');
    const std::string_view name = piece.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos
                                       ? std::string_view()
                                       : piece.substr(eq + 1);
    fields.emplace(LowerCase(UrlDecode(name)), UrlDecode(value));
    if (end == text.size()) break;
    pos = end + 1;
  }
}

std::string DecodeBase64(std::string_view text) {
  std::string out;
  for (size_t i = 0; i + 4 <= text.size(); i += 4) {
    const int w = Base64Value(text[i]);
    const int x = Base64Value(text[i + 1]);
    const int y = Base64Value(text[i + 2]);
    const int z = Base64Value(text[i + 3]);
    if (w < 0 || x < 0 || y < 0 || z < 0) continue;
    out += static_cast<char>((w << 2) | ((x >> 4) & 3));
    if (y == 64) continue;
    out += static_cast<char>((x << 4) | ((y >> 2) & 15));
    if (z == 64) continue;
    out += static_cast<char>(((y & 3) << 6) | (z & 63));
  }
  return out;
}

std::optional<BasicCredentials> ParseBasicCredentials(std::string_view value) {
  const std::vector<std::string> words = SplitText(value, " ");
  if (words.size() != 2 || LowerCase(words[0]) != "basic") return std::nullopt;
  const std::vector<std::string> parts = SplitText(DecodeBase64(words[1]), ":");
  if (parts.size() != 2) return std::nullopt;
  return BasicCredentials{parts[0], parts[1]};
}

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
  // Every byte of the longer text is looked at whatever the contents.
  const size_t n = std::max(a.size(), b.size());
  uint8_t diff = a.size() == b.size() ? 0 : 1;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t x = i < a.size() ? static_cast<uint8_t>(a[i]) : 0;
    const uint8_t y = i < b.size() ? static_cast<uint8_t>(b[i]) : 0;
    diff |= static_cast<uint8_t>(x ^ y);
  }
  return diff == 0;
}

}  // namespace bw
