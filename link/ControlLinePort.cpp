#include "link/ControlLinePort.h"

#include <utility>

#include "platform/MessageIds.h"
#include "platform/serial/ConsolePorts.h"
#include "platform/serial/TtyModemLines.h"

namespace bw {

ControlLinePort::ControlLinePort(LineOpener open_lines)
    : open_lines_(std::move(open_lines)) {}

ControlLinePort::ControlLinePort()
    : ControlLinePort(RefuseConsoles(OpenTtyModemLines)) {}

ControlLinePort::~ControlLinePort() { Close(); }

bool ControlLinePort::Open(int port) {
  Close();
  open_error_ = Status::Failure("kCannotOpenPort", PortName(port));
  if (port < 1) return false;
  Result<std::unique_ptr<ModemLines>> lines = open_lines_(port_paths(port));
  if (!lines.IsOk()) {
    open_error_ = lines.Error();
    return false;
  }
  open_error_ = Status::Ok();
  lines_ = std::move(*lines);
  port_ = port;
  lines_->SetLine(OutputLine::kDtr, false);
  lines_->SetLine(OutputLine::kRts, false);
  keyed_ = false;
  return true;
}

void ControlLinePort::Close() {
  if (!IsOpen()) return;
  SetKeyed(false);
  if (monitor_.joinable()) {
    monitor_.request_stop();  // the line wait ends promptly on it
    // The monitor reads lines_ and port_ without a lock, so its thread must have ended before
    // either is changed below.
    monitor_.join();
  }
  lines_.reset();
  port_ = 0;
}

bool ControlLinePort::SetKeyed(bool on) {
  // Tested before IsOpen, so unkeying a closed port succeeds while keying it up fails.
  if (on == keyed_) return true;
  if (!IsOpen()) return false;
  bool ok = true;
  // The write stands to the left of `&& ok`, so DTR is still driven after RTS has failed, and one
  // failure is enough to return false.
  if (keying_pins & kPinRts) ok = lines_->SetLine(OutputLine::kRts, on) && ok;
  if (keying_pins & kPinDtr) ok = lines_->SetLine(OutputLine::kDtr, on) && ok;
  keyed_ = on;
  return ok;
}

bool ControlLinePort::ToggleHeartbeat() {
  if (!IsOpen()) return false;
  heartbeat_phase_ = !heartbeat_phase_;
  if (heartbeat_pins & kPinDtr)
    lines_->SetLine(OutputLine::kDtr, heartbeat_phase_);
  if (heartbeat_pins & kPinRts)
    lines_->SetLine(OutputLine::kRts, heartbeat_phase_);
  return true;
}

bool ControlLinePort::StartMonitor(MessageLoop& window) {
  if (!IsOpen() || monitor_running_) return false;
  if (monitor_.joinable()) monitor_.join();  // one that ended on its own
  // Set before the thread starts. Set afterwards, it could overwrite the false of a monitor that
  // ended at once, and later starts would be refused.
  monitor_running_ = true;
  monitor_ = std::jthread(
      [this, w = &window](std::stop_token stop) { Monitor(stop, w); });
  return true;
}

void ControlLinePort::Monitor(std::stop_token stop, MessageLoop* window) {
  while (lines_->WaitForChange(stop)) {
    // A failed read drops only this one message, and the loop goes on waiting for the next change.
    if (std::optional<uint32_t> status = lines_->ReadStatus()) {
      window->Post(WM_PORT_STATUS, static_cast<uintptr_t>(port_),
                   static_cast<intptr_t>(*status));
    }
  }
  monitor_running_ = false;
}

bool IsPortAvailable(int port, const PortPathFn& port_paths,
                     const LineOpener& open_lines) {
  ControlLinePort probe(open_lines ? open_lines
                                   : RefuseConsoles(OpenTtyModemLines));
  probe.port_paths = port_paths;
  return probe.Open(port);  // closed again by the destructor
}

}  // namespace bw
