// ControlLinePort: the modem-control lines of one serial port as the
// station uses them. RTS and DTR key the transmitter (the keying pins) and
// may carry a heartbeat (the heartbeat pins); CTS, DSR and CD bring the
// receiver's carrier, watched by a monitor thread that posts
// WM_PORT_STATUS (wparam = port number, lparam = modem-status word, bits
// as in ModemStatusBits.h) after every change of one of them. No status is
// posted when the monitor starts. The port never sends or receives bytes.
// Ports are opened exclusively (TtyPort::Open), and the real lines never
// on the system console (ConsolePorts.h). Note that the kernel raises
// DTR and RTS when a serial device is opened; Open lowers them at once, so
// a transmitter keyed on them sees only a short pulse while Open runs.
//
// Threads: every method runs on the main thread. The monitor thread only
// reads the status and posts; it ends promptly when Close asks it to.
// Lifetime: the loop given to StartMonitor must outlive the monitor (until
// Close or destruction).
#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "platform/MessageLoop.h"
#include "platform/serial/ModemLines.h"
#include "platform/serial/ModemStatusBits.h"
#include "platform/serial/PortPaths.h"

namespace bw {

class ControlLinePort {
 public:
  // `open_lines` opens a device's lines; the real one is OpenTtyModemLines.
  explicit ControlLinePort(LineOpener open_lines);
  ControlLinePort();   // the real lines, refusing the active consoles
  ~ControlLinePort();  // Close
  ControlLinePort(const ControlLinePort&) = delete;
  ControlLinePort& operator=(const ControlLinePort&) = delete;

  // Set before Open. Keying pins follow SetKeyed, heartbeat pins follow
  // ToggleHeartbeat: bit set of kPinRts and kPinDtr.
  int keying_pins = kPinRts | kPinDtr;
  int heartbeat_pins = 0;
  // Which device each port number is.
  PortPathFn port_paths = DefaultPortPath;

  // Closes an open port, then opens port `port` (>= 1) exclusively, lowers
  // DTR and RTS and leaves it unkeyed. False only when it cannot be opened
  // (a refused line write is ignored here); OpenError then says why.
  bool Open(int port);
  // Why the last Open failed (the opener's failure, kPortIsConsole for the
  // system console); Ok after a successful one.
  const Status& OpenError() const { return open_error_; }
  // Unkeys, stops the monitor, closes. A closed port ignores the call.
  void Close();
  // Drives the keying pins, RTS first, then DTR. Returns true at once when
  // the state already is `on` (the lines are not touched), false when the
  // port is closed or a line write failed (the new state is kept anyway).
  bool SetKeyed(bool on);
  // Inverts the heartbeat phase and writes it to DTR, then RTS, as far as
  // they are heartbeat pins. False only when the port is closed. The phase
  // is not reset by Open.
  bool ToggleHeartbeat();
  // Starts watching CTS, DSR and CD; changes go to `window` as
  // WM_PORT_STATUS. False when the port is closed or already watched.
  bool StartMonitor(MessageLoop& window);

  int PortNumber() const { return port_; }  // 0 when closed
  bool IsOpen() const { return lines_ != nullptr; }
  bool IsKeyed() const { return keyed_; }
  bool MonitorRunning() const { return monitor_running_; }

 private:
  void Monitor(std::stop_token stop, MessageLoop* window);

  LineOpener open_lines_;
  std::unique_ptr<ModemLines> lines_;  // null when closed
  int port_ = 0;
  Status open_error_;
  bool keyed_ = false;
  bool heartbeat_phase_ = false;
  std::atomic<bool> monitor_running_{false};  // written by the monitor too
  std::jthread monitor_;  // last: stopped before the lines it reads go
};

// Whether port `port` can be opened now: opens it as ControlLinePort::Open
// does and closes it at once. A port this station holds is not available.
bool IsPortAvailable(int port, const PortPathFn& port_paths = DefaultPortPath,
                     const LineOpener& open_lines = {});

}  // namespace bw
