// tarnhollow-tool ports: the serial devices present on this machine, and
// which device each port number COMn stands for in the station's settings
// (the "Ports" entries; /dev/ttySn-1 where there is none). Opens no port.
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/tool/StoredSettings.h"
#include "app/tool/ToolArgs.h"
#include "app/tool/ToolCommand.h"
#include "controller/StationSettings.h"
#include "platform/serial/PortPaths.h"
#include "platform/serial/SerialDevices.h"
#include "resources/MessageTable.h"

namespace bw {

namespace {

constexpr char kUsage[] = "";
constexpr int kListedPorts = 8;  // the set-up pages offer COM1 to COM8

int RunPorts(int argc, char** argv) {
  ToolArgs args(argc, argv, {});
  if (!args.Error().empty())
    return ToolArgs::Fail("ports", args.Error(), kUsage);
  if (!args.Positional().empty())
    return ToolArgs::Fail("ports", "expected no arguments", kUsage);

  const StationSettings settings = StoredSettings("ports");

  const std::vector<SerialDevice> devices = ListSerialDevices();
  std::map<std::string, const SerialDevice*> by_path;
  std::printf("serial devices:\n");
  if (devices.empty()) std::printf("  (none)\n");
  for (const SerialDevice& d : devices) {
    by_path[d.path] = &d;
    std::printf("  %s%s\n", d.path.c_str(),
                d.console ? "  (system console)" : "");
    for (const std::string& name : d.stable_names)
      std::printf("      %s\n", name.c_str());
  }

  int last = kListedPorts;
  for (const auto& [name, path] : settings.Ports) {
    if (std::optional<int> port = ParsePortName(name))
      last = std::max(last, *port);
  }
  std::printf("ports:\n");
  for (int port = 1; port <= last; ++port) {
    const std::string path = settings.LookupPortDevice(port);
    std::error_code ec;
    const bool present = std::filesystem::exists(path, ec);
    std::string note = present ? "present" : "missing";
    const std::filesystem::path real =
        std::filesystem::weakly_canonical(path, ec);
    auto known = by_path.find(ec ? path : real.string());
    if (known != by_path.end() && known->second->console)
      note += ", system console";
    std::printf("  %-6s %s  (%s)\n", PortName(port).c_str(), path.c_str(),
                note.c_str());
  }
  return 0;
}

const ToolCommand kPorts{
    "ports", kUsage,
    "the serial devices present and the device each COM port "
    "number stands for",
    RunPorts};

}  // namespace

}  // namespace bw
