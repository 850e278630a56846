// The modem-control lines of a real terminal device.
//
// Changes are watched with TIOCMIWAIT where the driver has it (so that a
// pulse shorter than any polling interval is still seen) and otherwise by
// reading the status every 10 ms. A device that cannot report its status
// at all (a pseudo-terminal) is not polled: its wait only waits for the
// stop. A wait that fails (the device was unplugged) goes over to polling,
// where every 10 ms it also looks at the stop request.
//
// The TIOCMIWAIT wait ends on a stop request through InterruptibleCall;
// when that cannot be had (another part of the process owns its signal),
// the lines are polled.
#pragma once

#include <string>

#include "platform/serial/ModemLines.h"

namespace bw {

// Opens `path` with TtyPort::Open and configures it as a control line
// (TtyPort::ConfigureControlLines; a failure there is ignored, as a device
// that has no line settings may still have lines).
Result<std::unique_ptr<ModemLines>> OpenTtyModemLines(const std::string& path);

}  // namespace bw
