#include "platform/SettingsFileFormat.h"

#include <cctype>
#include <cstdio>
#include <unordered_map>

#include "platform/SettingsStore.h"
#include "platform/Utf8.h"

namespace bw {

namespace {

constexpr std::string_view kHeader =
    "# Bellwarden station settings.\n"
    "# The station rewrites this file when it saves its settings; comments "
    "are\n"
    "# not kept. Each line is  Name = value : a whole number (42, -1, 0x1F) or "
    "a\n"
    "# text in double quotes (escapes \\\\ \\\" \\n \\r \\t \\xHH). "
    "\"protected\" before a\n"
    "# text marks a sealed secret. [Name] starts a subkey.\n";

constexpr std::string_view kProtectedWord = "protected";

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

bool IsRawControl(unsigned char c) {
  return (c < 0x20 && c != '\t') || c == 0x7f;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The parts of `line` that are not inside double quotes ("\"" inside
// quotes does not end them).
std::string OutsideQuotes(std::string_view line) {
  std::string out;
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '\\') {
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (!quoted) {
      out += c;
    }
  }
  return out;
}

// Reads the quoted text at the start of `s` and moves `s` past its closing
// quote. False for a missing closing quote or an unknown escape.
bool ReadQuoted(std::string_view& s, std::string& out) {
  if (s.empty() || s.front() != '"') return false;
  out.clear();
  for (size_t i = 1; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"') {
      s.remove_prefix(i + 1);
      return true;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i == s.size()) return false;
    switch (s[i]) {
      case '\\':
        out += '\\';
        break;
      case '"':
        out += '"';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'x': {
        if (i + 2 >= s.size()) return false;
        const int high = HexDigit(s[i + 1]), low = HexDigit(s[i + 2]);
        if (high < 0 || low < 0) return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default:
        return false;
    }
  }
  return false;
}

std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char escape[5];
          std::snprintf(escape, sizeof escape, "\\x%02X", c);
          out += escape;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// A name goes bare when it reads back unchanged: printable ASCII, starting
// with a letter, digit or "_", no "=", "\"" or "]", no trailing space.
std::string NameToken(std::string_view name) {
  bool bare = !name.empty() &&
              (std::isalnum(static_cast<unsigned char>(name.front())) ||
               name.front() == '_') &&
              name.back() != ' ';
  for (unsigned char c : name) {
    if (c < 0x20 || c > 0x7e || c == '=' || c == '"' || c == ']') bare = false;
  }
  return bare ? std::string(name) : Quote(name);
}

std::string ValueToken(const StoredValue& value) {
  switch (value.kind) {
    case ValueKind::kDword:
      // The number goes out as it was stored, so 0x1F stays hexadecimal. Data that does not parse
      // is quoted and reads back as a text.
      if (SettingsStore::ParseDword(value.data)) return value.data;
      return Quote(value.data);
    case ValueKind::kProtected:
      return std::string(kProtectedWord) + " " + Quote(value.data);
    case ValueKind::kText:
      break;
  }
  return Quote(value.data);
}

// "[name]" or "[\"name\"]"; false when unreadable or empty.
bool ParseHeader(std::string_view line, std::string& name) {
  line.remove_prefix(1);
  line = Trim(line);
  if (!line.empty() && line.front() == '"') {
    if (!ReadQuoted(line, name)) return false;
    line = Trim(line);
  } else {
    const size_t close = line.find(']');
    if (close == std::string_view::npos) return false;
    name = std::string(Trim(line.substr(0, close)));
    line.remove_prefix(close);
  }
  return !name.empty() && line.size() >= 1 && line.front() == ']' &&
         Trim(line.substr(1)).empty();
}

bool ParseValueLine(std::string_view line, std::string& name,
                    StoredValue& value) {
  if (line.front() == '"') {
    if (!ReadQuoted(line, name)) return false;
    line = Trim(line);
    if (line.empty() || line.front() != '=') return false;
    line.remove_prefix(1);
  } else {
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    name = std::string(Trim(line.substr(0, eq)));
    if (name.empty()) return false;
    line.remove_prefix(eq + 1);
  }
  line = Trim(line);
  if (!line.empty() && line.front() == '"') {
    value.kind = ValueKind::kText;
    return ReadQuoted(line, value.data) && Trim(line).empty();
  }
  if (line.starts_with(kProtectedWord) && line.size() > kProtectedWord.size() &&
      IsSpace(line[kProtectedWord.size()])) {
    std::string_view rest = Trim(line.substr(kProtectedWord.size()));
    if (!rest.empty() && rest.front() == '"') {
      value.kind = ValueKind::kProtected;
      return ReadQuoted(rest, value.data) && Trim(rest).empty();
    }
  }
  value.kind =
      SettingsStore::ParseDword(line) ? ValueKind::kDword : ValueKind::kText;
  value.data = std::string(line);
  return true;
}

}  // namespace

ParsedSettings ParseSettingsFile(std::string_view text) {
  ParsedSettings parsed;
  parsed.subkeys.push_back(SettingsSubkey{});
  // Where each subkey and each value already stands, so that a file of
  // many names reads in linear time.
  std::unordered_map<std::string, size_t> subkey_index;
  std::vector<std::unordered_map<std::string, size_t>> value_index(1);
  long current = 0;  // index into subkeys, -1 after an unreadable header
  while (!text.empty()) {
    const size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline == std::string_view::npos ? text.size()
                                                         : newline + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = Trim(line);
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    bool readable = true;
    for (unsigned char c : line) readable = readable && !IsRawControl(c);
    // The writer puts every byte that is not plain text inside quotes, as
    // an escape: bytes that are no text at all outside quotes are junk
    // (a file damaged by a crash, binary data), never an entry.
    readable = readable && IsValidUtf8(OutsideQuotes(line));
    if (!readable) {
      parsed.damaged = true;
      continue;
    }
    if (line.front() == '[') {
      std::string name;
      current = -1;
      if (!ParseHeader(line, name)) {
        parsed.damaged = true;
        continue;
      }
      const auto [at, added] =
          subkey_index.try_emplace(name, parsed.subkeys.size());
      if (added) {
        parsed.subkeys.push_back(SettingsSubkey{name, {}});
        value_index.emplace_back();
      }
      current = static_cast<long>(at->second);
      continue;
    }
    std::string name;
    StoredValue value;
    if (current < 0 || !ParseValueLine(line, name, value)) {
      parsed.damaged = true;
      continue;
    }
    StoredValues& values = parsed.subkeys[static_cast<size_t>(current)].values;
    auto& index = value_index[static_cast<size_t>(current)];
    const auto [at, added] = index.try_emplace(name, values.size());
    if (added) {
      values.emplace_back(std::move(name), std::move(value));
    } else {
      values[at->second].second = std::move(value);
      parsed.damaged = true;
    }
  }
  return parsed;
}

std::string RenderSettingsFile(const std::vector<SettingsSubkey>& subkeys) {
  std::string out(kHeader);
  for (size_t i = 0; i < subkeys.size(); ++i) {
    // Entry 0 gets no header, as lines before the first header belong to the key itself. A subkey
    // without values still gets its header and so survives a reload.
    if (i > 0) out += "\n[" + NameToken(subkeys[i].name) + "]\n";
    for (const auto& [name, value] : subkeys[i].values) {
      out += NameToken(name) + " = " + ValueToken(value) + "\n";
    }
  }
  return out;
}

}  // namespace bw
