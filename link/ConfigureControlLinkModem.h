// The control-link modem's part of setting up the control link, at
// start-up and when the control-link set-up is confirmed:
//   - `ModemPort` 0: the modem's port is closed;
//   - otherwise the port is opened at 2400 bit/s and the modem set up by
//     `initializer`, from the message loop; then the ring detector listens
//     and posts WM_LINK_RING to `window` for every ring signal.
// Each outcome is logged: "Control-link modem initialized on port %1", or
// the error that the port cannot be opened (in use by another program, or
// missing), or that the modem gave no answer (the port then stays open
// without a ring detector).
//
// Threads: main thread. Returns at once; `done(listening)` runs on the
// loop when the outcome is known (within the call for port 0 or a port
// that cannot be opened). A set-up still running is cancelled first.
// Lifetime: `modem`, `initializer`, `window` and `log` must outlive the
// set-up and the modem's reader (destroy the initializer first).
#pragma once

#include <functional>

#include "link/ControlModem.h"
#include "link/LinkSettings.h"
#include "link/ModemInitializer.h"
#include "platform/ActivityLog.h"
#include "platform/MessageLoop.h"
#include "platform/Status.h"

namespace bw {

inline constexpr unsigned kControlModemSpeed = 2400;

void ConfigureControlLinkModem(const LinkSettings& settings,
                               ControlModem& modem,
                               ModemInitializer& initializer,
                               MessageLoop& window, ActivityLog& log,
                               std::function<void(bool listening)> done = {});

// Why the modem's port `name` did not open (`error`, an errno value): in
// use by another program (or not ours to open), or not there at all.
Status ModemOpenFailure(const std::string& name, int error);

// Installs the ring detector on an initialised modem: `on_ring` runs on the
// port's reader thread once per ring signal.
void ListenForRings(ControlModem& modem, std::function<void()> on_ring);

}  // namespace bw
