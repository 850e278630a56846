// The text form of one settings key (see SettingsStore.h for how it reads):
// parsing a file into subkeys of named values, and writing them back.
//
// Parsing never fails: lines it cannot read are skipped and reported as
// damage. Rendering then parsing gives back the same subkeys, whatever
// bytes the names and texts hold.
// Threads: plain functions over values; any thread.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bw {

enum class ValueKind { kDword, kText, kProtected };

struct StoredValue {
  ValueKind kind = ValueKind::kText;
  // A dword: the number as written in the file ("42", "0x1F"); a text: the
  // text itself; a protected text: its sealed form.
  std::string data;
  bool operator==(const StoredValue&) const = default;
};

using StoredValues = std::vector<std::pair<std::string, StoredValue>>;

struct SettingsSubkey {
  std::string name;  // "" for the key itself
  StoredValues values;
  bool operator==(const SettingsSubkey&) const = default;
};

struct ParsedSettings {
  // [0] is the key itself; then each subkey once, in the order of its first
  // header. A name given twice keeps the later value.
  std::vector<SettingsSubkey> subkeys;
  // Something was skipped: an unreadable line, values under an unreadable
  // header, or a value given twice.
  bool damaged = false;
};

ParsedSettings ParseSettingsFile(std::string_view text);

// REQUIRES: subkeys[0] is the key itself (name ""), the others have names.
std::string RenderSettingsFile(const std::vector<SettingsSubkey>& subkeys);

}  // namespace bw
