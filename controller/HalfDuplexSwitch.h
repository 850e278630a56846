// HalfDuplexSwitch: a sound device that cannot record and play at once is
// switched between receiving and transmitting by the controller as it keys
// and unkeys. The controller calls it only when the device is half-duplex
// and sound is usable; both calls do nothing when already in that state.
// The default does nothing.
// Threads: main thread only; a call may dispatch the loop's device
// messages while it waits for the device.
#pragma once

namespace bw {

class HalfDuplexSwitch {
 public:
  virtual ~HalfDuplexSwitch() = default;
  // Closes the receiver capture and opens the transmit mixer.
  virtual void ToTransmit() {}
  // Shuts the transmit mixer down and opens the receiver capture.
  virtual void ToReceive() {}
};

}  // namespace bw
