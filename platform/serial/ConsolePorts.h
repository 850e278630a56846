// The system console as a serial port. On many machines the first serial
// port (/dev/ttyS0, COM1) is the kernel's console: a control line keyed on
// it would fight the console's own use of the port, and a login prompt
// on it could key the transmitter. The kernel lists the active consoles
// in /sys/class/tty/console/active ("tty0 ttyS0"); a port whose device
// (after following links) is one of them is never opened as a control
// line.
//
// Threads: the functions read the list each time they are called; any
// thread may call them.
#pragma once

#include <string>
#include <string_view>

#include "platform/serial/ModemLines.h"

namespace bw {

inline constexpr std::string_view kActiveConsoleList =
    "/sys/class/tty/console/active";

// Whether `device_path` is one of the consoles named in `console_list` (a
// file of names separated by white space). False when the list cannot be
// read.
bool IsActiveConsole(
    const std::string& device_path,
    const std::string& console_list = std::string(kActiveConsoleList));

// An opener that refuses the active consoles (kPortIsConsole, the device
// path as %2; %1 is left for the port's name) and otherwise opens with
// `open`.
LineOpener RefuseConsoles(LineOpener open, std::string console_list =
                                               std::string(kActiveConsoleList));

}  // namespace bw
