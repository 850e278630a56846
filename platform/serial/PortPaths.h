// Port numbers and the devices they stand for. A port is known to the
// operator by its number n >= 1 and the name "COM%d"; which device it is
// comes from the "Ports" settings (COM1 = /dev/ttyUSB0, ...), and a number
// without a setting is /dev/ttyS<n-1>. This mapping is the only place a
// device path appears.
// Threads: the functions are pure; a PortPathFn made here may be called
// from any thread.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace bw {

// Maps a port number (>= 1) to its device path.
using PortPathFn = std::function<std::string(int port)>;

// "COM%d" of `port`.
std::string PortName(int port);
// The number of a name "COM<n>" (n >= 1, decimal, nothing after it), or
// nullopt for any other text.
std::optional<int> ParsePortName(std::string_view name);
// /dev/ttyS<port-1>.
std::string DefaultPortPath(int port);
// The paths in `overrides` (port number -> device path), and the default
// path for every other number.
PortPathFn PortPathsWith(std::map<int, std::string> overrides);

}  // namespace bw
