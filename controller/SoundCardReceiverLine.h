// SoundCardReceiverLine: the receiver's line in the sound card's own
// mixer, for the controller to open and mute: the monitor line that the
// mixer configuration found (the receiver's source among the speakers'
// sources of the transmitter's card). Until a configuration finds one, or
// on a card without such a path, there is none, and the controller keeps
// passing the receiver through its own RX channel.
//
// Threads: main thread. Lifetime: `mixer` is borrowed and must outlive it.
#pragma once

#include "controller/ReceiverLineSeam.h"
#include "platform/mixer/ConfigureLines.h"
#include "platform/mixer/HardwareMixer.h"

namespace bw {

class SoundCardReceiverLine final : public ReceiverLineSeam {
 public:
  explicit SoundCardReceiverLine(HardwareMixer& mixer) : mixer_(mixer) {}

  void SetMonitorLine(const ReceiverMonitorLine& line) { line_ = line; }
  const ReceiverMonitorLine& MonitorLine() const { return line_; }

  bool HasReceiverLine() const override { return line_.Exists(); }
  // Does nothing without a line.
  void SetLineLevel(int volume_percent, bool muted) override;

 private:
  HardwareMixer& mixer_;
  ReceiverMonitorLine line_;
};

}  // namespace bw
