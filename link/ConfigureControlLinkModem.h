// The control-link modem's part of setting up the control link, at
// start-up and when the control-link set-up is confirmed:
//   - `ModemPort` 0: the modem's port is closed;
//   - otherwise the port is opened at 2400 bit/s and the modem initialised;
//     then the ring detector listens and posts WM_LINK_RING to `window`
//     for every ring signal.
// Each outcome is logged: "Control-link modem initialized on port %1", or
// the error that the port cannot be opened, or that the modem gave no
// answer (the port then stays open without a ring detector).
// Threads: main thread; blocks it while the modem answers (up to ~30 s for
// a silent modem). Lifetime: `window` must outlive the modem's reader.
#pragma once

#include <functional>

#include "link/ControlModem.h"
#include "link/LinkSettings.h"
#include "platform/ActivityLog.h"
#include "platform/MessageLoop.h"

namespace bw {

inline constexpr unsigned kControlModemSpeed = 2400;

// Returns true when the ring detector listens.
bool ConfigureControlLinkModem(const LinkSettings& settings,
                               ControlModem& modem, MessageLoop& window,
                               ActivityLog& log);

// Installs the ring detector on an initialised modem: `on_ring` runs on the
// port's reader thread once per ring signal.
void ListenForRings(ControlModem& modem, std::function<void()> on_ring);

}  // namespace bw
