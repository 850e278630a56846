#include "link/ConfigureControlLinkModem.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "link/RingDetector.h"
#include "platform/MessageIds.h"

namespace bw {

void ListenForRings(ControlModem& modem, std::function<void()> on_ring) {
  // The detector lives in the callback and keeps its state between blocks, so a ring split over
  // two blocks still counts. One block can also complete several rings, hence the loop.
  modem.SetDataCallback(
      [detector = RingDetector(),
       on_ring = std::move(on_ring)](std::span<const uint8_t> block) mutable {
        for (int rings = detector.Feed(block); rings > 0; --rings) on_ring();
      });
}

Status ModemOpenFailure(const std::string& name, int error) {
  switch (error) {
    case EBUSY:
    case EACCES:
    case EPERM:
    case EAGAIN:
      return Status::Failure("kModemPortCannotOpen", name);
    default:
      return Status::Failure("kModemPortUnavailable", name,
                             std::strerror(error));
  }
}

void ConfigureControlLinkModem(const LinkSettings& settings,
                               ControlModem& modem,
                               ModemInitializer& initializer,
                               MessageLoop& window, ActivityLog& log,
                               std::function<void(bool listening)> done) {
  initializer.Cancel();
  if (settings.ModemPort == 0) {
    modem.Close();
    if (done) done(false);
    return;
  }
  const std::string name = PortName(settings.ModemPort);
  modem.port_paths = settings.port_paths;
  if (const int error = modem.Open(settings.ModemPort, kControlModemSpeed);
      error != 0) {
    log.Log(Severity::kError, ModemOpenFailure(name, error));
    if (done) done(false);
    return;
  }
  if (!modem.CanInitialize()) {
    log.LogError("kNoModemResponse", name);
    if (done) done(false);
    return;
  }
  initializer.Start(
      [&modem, &window, &log, name, done = std::move(done)](bool ok) {
        if (ok) {
          ListenForRings(modem, [&window] { window.Post(WM_LINK_RING); });
          log.LogInfo("kModemInitialized", name);
        } else {
          log.LogError("kNoModemResponse", name);
        }
        if (done) done(ok);
      });
}

}  // namespace bw
