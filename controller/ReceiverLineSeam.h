// ReceiverLineSeam: the receiver's line in the sound card's own mixer,
// through which the receiver reaches the transmitter without passing the
// station (ProcessRXAudio 0). The controller mutes it while the receiver is
// inactive or timed out.
//
// Many devices (PipeWire and PulseAudio, most USB cards) have no such line:
// the default has none, and the controller then passes the receiver through
// the transmit mixer's RX channel instead.
// Threads: main thread only.
#pragma once

namespace bw {

class ReceiverLineSeam {
 public:
  virtual ~ReceiverLineSeam() = default;

  // Whether the sound card's mixer has a receiver line to open and mute.
  virtual bool HasReceiverLine() const { return false; }
  // Sets the line: `volume_percent` 0..100 (the negated LevelRX when
  // opened, 0 when muted) and its mute switch.
  virtual void SetLineLevel(int /*volume_percent*/, bool /*muted*/) {}
};

}  // namespace bw
