// ConfigurePorts: (re)opens the transmitter's and the receiver's control
// lines from the settings, at start-up and whenever the system set-up is
// applied. Both ports are closed first. The transmitter port gets its
// keying and heartbeat pins and logs "Transmitter control configured";
// when the receiver is on the same port, that one port also watches the
// carrier. Otherwise the receiver port is opened and watched on its own
// ("Receiver control started"). A port that cannot be opened is shown
// through `messages`; the station carries on without it. A port refused
// because it is the system console is logged as an error instead, naming
// the port and its device.
// Threads: main thread. Lifetime: `window` must outlive the monitors.
#pragma once

#include "link/ControlLinePort.h"
#include "link/LinkSettings.h"
#include "link/PortMessageSink.h"
#include "platform/ActivityLog.h"
#include "platform/MessageLoop.h"

namespace bw {

void ConfigurePorts(const LinkSettings& settings, ControlLinePort& transmitter,
                    ControlLinePort& receiver, MessageLoop& window,
                    ActivityLog& log, PortMessageSink& messages);

}  // namespace bw
