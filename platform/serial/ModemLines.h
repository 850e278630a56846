// ModemLines: the modem-control lines of one open port, as the control-line
// port of the station uses them: RTS and DTR out, the modem-status word in,
// and a wait for changes of CTS, DSR and CD.
//
// The real lines are OpenTtyModemLines (TtyModemLines.h); tests give the
// port a line set of their own, since pseudo-terminals have no lines.
// Closing happens on destruction; a line set that is destroyed unkeys
// nothing by itself.
//
// Threads: WaitForChange runs on one monitor thread while SetLine and
// ReadStatus are called from another; implementations make that safe.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "platform/Result.h"
#include "platform/serial/ModemStatusBits.h"

namespace bw {

class ModemLines {
 public:
  virtual ~ModemLines() = default;

  // Raises or lowers one line; false when the device refused.
  virtual bool SetLine(OutputLine line, bool on) = 0;
  // The modem-status word, or nullopt when it cannot be read.
  virtual std::optional<uint32_t> ReadStatus() = 0;
  // Blocks until CTS, DSR or CD has changed and returns true, or returns
  // false promptly once `stop` is requested (also when it already is).
  // A change is reported even when the line is back by the time the caller
  // reads the status. Never returns true without a change on its own.
  virtual bool WaitForChange(std::stop_token stop) = 0;
};

// Opens the lines of the device at `path`, exclusively. On failure: the
// kCannotOpenPort key with the path as %1 and the system's text as %2.
using LineOpener =
    std::function<Result<std::unique_ptr<ModemLines>>(const std::string& path)>;

}  // namespace bw
