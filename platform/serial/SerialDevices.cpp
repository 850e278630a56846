#include "platform/serial/SerialDevices.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string_view>
#include <system_error>
#include <tuple>

namespace bw {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kKinds[] = {"ttyS", "ttyUSB", "ttyACM"};

// (kind index, number, name) for sorting; kinds not in kKinds sort last.
std::tuple<size_t, long, std::string> SortKey(const std::string& name) {
  for (size_t k = 0; k < std::size(kKinds); ++k) {
    std::string_view rest(name);
    if (!rest.starts_with(kKinds[k])) continue;
    rest.remove_prefix(kKinds[k].size());
    if (rest.empty() || !std::all_of(rest.begin(), rest.end(), [](char c) {
          return c >= '0' && c <= '9';
        })) {
      continue;
    }
    // More digits than a long holds sort after the other numbers.
    long number = std::numeric_limits<long>::max();
    std::from_chars(rest.data(), rest.data() + rest.size(), number);
    return {k, number, name};
  }
  return {std::size(kKinds), 0, name};
}

// Gives an empty string when the file cannot be read, so a device without a `console` file counts
// as not being the console.
std::string ReadFirstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

bool HasUart(const std::string& name, const fs::path& sys) {
  std::error_code ec;
  if (!fs::is_directory(sys, ec)) return true;  // cannot tell: list it
  const fs::path type = sys / name / "type";
  if (!fs::exists(type, ec)) return false;
  return ReadFirstLine(type) != "0";
}

}  // namespace

std::vector<SerialDevice> ListSerialDevices(const std::string& dev,
                                            const std::string& sys_class_tty) {
  std::map<std::tuple<size_t, long, std::string>, SerialDevice> found;
  std::map<fs::path, std::string> by_target;  // canonical path -> key name
  // Two error codes keep a path that cannot be resolved from ending the directory loop, which
  // stops on list_ec only.
  std::error_code ec, list_ec;
  for (fs::directory_iterator it(dev, list_ec), end; !list_ec && it != end;
       it.increment(list_ec)) {
    const fs::directory_entry& entry = *it;
    const std::string name = entry.path().filename().string();
    const auto key = SortKey(name);
    if (std::get<0>(key) == std::size(kKinds)) continue;
    if (name.starts_with("ttyS") && !HasUart(name, sys_class_tty)) continue;
    SerialDevice device;
    device.path = entry.path().string();
    device.console =
        ReadFirstLine(fs::path(sys_class_tty) / name / "console") == "Y";
    by_target[fs::weakly_canonical(entry.path(), ec)] = name;
    found.emplace(key, std::move(device));
  }
  for (fs::directory_iterator it(fs::path(dev) / "serial" / "by-id", list_ec),
       end;
       !list_ec && it != end; it.increment(list_ec)) {
    const fs::directory_entry& link = *it;
    const fs::path target = fs::weakly_canonical(link.path(), ec);
    if (ec) continue;
    auto known = by_target.find(target);
    // Links to a known device reuse its key; another target is keyed by its own file name and so
    // sorts after the three kinds.
    const std::string name =
        known != by_target.end() ? known->second : target.filename().string();
    auto key = SortKey(name);
    // Several links may share one target: only the first can add the device, and each one adds its
    // name to it.
    auto [slot, added] = found.try_emplace(key);
    if (added) {
      slot->second.path = target.string();
      by_target[target] = name;
    }
    slot->second.stable_names.push_back(link.path().string());
  }
  std::vector<SerialDevice> devices;
  for (auto& [key, device] : found) {
    std::sort(device.stable_names.begin(), device.stable_names.end());
    devices.push_back(std::move(device));
  }
  return devices;
}

}  // namespace bw
