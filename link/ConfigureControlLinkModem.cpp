#include "link/ConfigureControlLinkModem.h"

#include <string>
#include <utility>

#include "link/RingDetector.h"
#include "platform/MessageIds.h"

namespace bw {

void ListenForRings(ControlModem& modem, std::function<void()> on_ring) {
  modem.SetDataCallback(
      [detector = RingDetector(),
       on_ring = std::move(on_ring)](std::span<const uint8_t> block) mutable {
        for (int rings = detector.Feed(block); rings > 0; --rings) on_ring();
      });
}

bool ConfigureControlLinkModem(const LinkSettings& settings,
                               ControlModem& modem, MessageLoop& window,
                               ActivityLog& log) {
  if (settings.ModemPort == 0) {
    modem.Close();
    return false;
  }
  const std::string name = PortName(settings.ModemPort);
  modem.port_paths = settings.port_paths;
  if (modem.Open(settings.ModemPort, kControlModemSpeed) != 0) {
    log.LogError("kModemPortCannotOpen", name);
    return false;
  }
  if (!modem.Initialize()) {
    log.LogError("kNoModemResponse", name);
    return false;
  }
  ListenForRings(modem, [&window] { window.Post(WM_LINK_RING); });
  log.LogInfo("kModemInitialized", name);
  return true;
}

}  // namespace bw
