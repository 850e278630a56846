// SimulatedLines: the control lines of the simulated radio, standing in
// for every serial port the station would open, so that a run on the
// simulated radio never touches a real port. Keying lines go nowhere (the
// simulated transmitter is keyed by the station directly); the status
// word is the receiver's carrier as the radio sets it.
//
// A change of the carrier is not reported through WaitForChange: the
// radio posts WM_PORT_STATUS for it on the loop itself, at the station
// time it happens, so that a run in virtual time stays deterministic.
// WaitForChange only waits for the stop request.
//
// Threads: SetStatus and the opener's lines may be used from any thread.
// Lifetime: the state is shared; lines made by Opener keep it alive.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/serial/ModemLines.h"

namespace bw {

class SimulatedLineState {
 public:
  void SetStatus(uint32_t status) { status_ = status; }
  uint32_t Status() const { return status_; }
  // Opens lines of this state for any path.
  static LineOpener Opener(std::shared_ptr<SimulatedLineState> state);

 private:
  std::atomic<uint32_t> status_{0};
};

}  // namespace bw
