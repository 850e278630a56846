// The serial devices present on this machine, for the operator who has to
// say which device each COM number is.
// Threads: any; reads the file system only and opens no device (opening a
// serial port raises its DTR and RTS, which would key a transmitter).
#pragma once

#include <string>
#include <vector>

namespace bw {

struct SerialDevice {
  std::string path;                       // "/dev/ttyUSB0"
  std::vector<std::string> stable_names;  // its links in serial/by-id, sorted
  bool console = false;                   // the kernel's console runs on it
};

// The devices ttyS*, ttyUSB* and ttyACM* under `dev`, plus any other target
// of a link in `dev`/serial/by-id. A ttyS device is listed only when the
// kernel has a UART behind it (its `type` in `sys_class_tty` is not 0);
// without that directory every ttyS node is listed. Sorted by kind, then by
// number (ttyS2 before ttyS10).
std::vector<SerialDevice> ListSerialDevices(
    const std::string& dev = "/dev",
    const std::string& sys_class_tty = "/sys/class/tty");

}  // namespace bw
