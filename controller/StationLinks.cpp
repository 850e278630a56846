#include "controller/StationLinks.h"

#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "platform/ActivityLog.h"
#include "platform/telephony/TelephoneLine.h"

namespace bw {

LinkSettings LinkSettingsOf(const StationSettings& s) {
  LinkSettings link;
  link.TXControl = s.TXControl;
  link.RXControl = s.RXControl;
  link.TXControlPin = s.TXControlPin;
  link.RXControlPin = s.RXControlPin;
  link.TXHeartbeatPin = s.TXHeartbeatPin;
  link.ModemPort = s.ModemPort;
  link.ModemRings = s.ModemRings;
  std::map<int, std::string> devices;
  for (const auto& [name, path] : s.Ports) {
    if (std::optional<int> port = ParsePortName(name)) devices[*port] = path;
  }
  link.port_paths = PortPathsWith(std::move(devices));
  return link;
}

ControlLinkSettings ControlLinkSettingsOf(const StationSettings& s) {
  ControlLinkSettings link;
  link.WebServerPort = s.WebServerPort;
  link.WebUsername = s.WebUsername;
  link.WebPassword = s.WebPassword;
  link.hour24 = s.TwentyFourHourTime != 0;
  link.patch_device = s.APDeviceID != -1;
  link.modem = LinkSettingsOf(s);
  return link;
}

void OpenAutopatchDevice(TelephoneLine& line, int device_id, ActivityLog& log) {
  if (device_id == -1) return;
  if (line.Open(device_id, /*notify=*/true)) {
    log.LogInfo("kAutopatchDeviceInitialized");
    return;
  }
  char code[16];
  std::snprintf(code, sizeof code, "%X",
                static_cast<unsigned>(line.LastResult()));
  log.LogError("kAutopatchDeviceFailed", code);
}

}  // namespace bw
