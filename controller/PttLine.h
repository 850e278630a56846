// PttLine: the transmitter's push-to-talk line and its heartbeat, as the
// repeater controller drives them. ControlLinePtt puts it on the
// transmitter's control-line port; tests put a recording fake in its place.
//
// A missing or closed port does not stop the station: SetKeyed then returns
// false and the controller carries on as if keyed (it ignores the result).
// Threads: main thread only.
#pragma once

#include "link/ControlLinePort.h"

namespace bw {

class PttLine {
 public:
  virtual ~PttLine() = default;
  // Drives the keying pins; false when the line could not be driven.
  virtual bool SetKeyed(bool on) = 0;
  // Inverts the heartbeat pins; false when the port is closed.
  virtual bool ToggleHeartbeat() = 0;
};

// The PTT on a ControlLinePort. Lifetime: `port` must outlive it.
class ControlLinePtt final : public PttLine {
 public:
  explicit ControlLinePtt(ControlLinePort& port) : port_(port) {}
  bool SetKeyed(bool on) override { return port_.SetKeyed(on); }
  bool ToggleHeartbeat() override { return port_.ToggleHeartbeat(); }

 private:
  ControlLinePort& port_;
};

}  // namespace bw
