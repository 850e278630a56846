#include "platform/serial/ConsolePorts.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace bw {

namespace {

// The kernel's name of a device: the last part of its path after links
// are followed ("/dev/serial0" -> "ttyS0").
std::string KernelName(const std::string& device_path) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path path = fs::canonical(device_path, error);
  if (error) path = device_path;
  return path.filename().string();
}

}  // namespace

bool IsActiveConsole(const std::string& device_path,
                     const std::string& console_list) {
  std::ifstream in(console_list);
  if (!in) return false;
  const std::string name = KernelName(device_path);
  if (name.empty()) return false;
  for (std::string console; in >> console;) {
    if (console == name) return true;
  }
  return false;
}

LineOpener RefuseConsoles(LineOpener open, std::string console_list) {
  return [open = std::move(open), list = std::move(console_list)](
             const std::string& path) -> Result<std::unique_ptr<ModemLines>> {
    if (IsActiveConsole(path, list))
      return Status::Failure("kPortIsConsole", "", path);
    return open(path);
  };
}

}  // namespace bw
