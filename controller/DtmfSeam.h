// DtmfSeam: the touch-tone command processing as the repeater controller
// drives it. Digits collect there while the receiver is active; when the
// carrier drops the controller takes the sequence and has it run.
// The defaults do nothing: no digits are ever collected.
//
// Threads: main thread only. Dispatch may call back into the controller
// (SendCW, PlaySignal, SetTransmitterEnabled, ...).
#pragma once

#include <string>

namespace bw {

class DtmfSeam {
 public:
  virtual ~DtmfSeam() = default;

  // The digits collected so far, cleared by the call ("" when none).
  virtual std::string TakeDigits() { return {}; }
  // Runs the function assigned to `digits`; false when none is assigned
  // (the controller then logs "Ignoring unassigned DTMF sequence: %1").
  virtual bool Dispatch(const std::string& /*digits*/) { return false; }
  // Each controller tick in the "Announcement Machine" mode: a sequence
  // ends after the gap between keys (there is no carrier drop there).
  virtual void CheckSequenceGap() {}
};

}  // namespace bw
