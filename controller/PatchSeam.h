// PatchSeam: the autopatch (radio to telephone line) as the repeater
// controller sees it. The default patch never leaves Idle.
//
// Patch states: 0 Idle, 1 Ready, 2 Connecting, 3 Active, 4 Ringing. The
// controller holds the transmitter in states 1, 3 and 4, routes receiver
// audio to the telephone line in state 3, resets a Ready or Ringing patch
// after 15 s, and closes a Connecting or Active one after APTimeout.
// Threads: main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace bw {

class PatchSeam {
 public:
  virtual ~PatchSeam() = default;

  virtual int State() const { return 0; }
  // The tick at which the patch entered its state.
  virtual uint32_t StateTime() const { return 0; }
  // Back to Idle without closing anything (the 15 s reset of Ready and
  // Ringing); the controller logs it and updates the transmitter.
  virtual void ResetToIdle() {}
  // Hangs up and returns to Idle.
  virtual void ClosePatch() {}
  // During a call: the receiver's carrier rose (true) or dropped.
  virtual void SwitchHalfDuplex(bool /*carrier*/) {}
  // The touch-tone functions: "PatchOpen" (Idle to Ready), "PatchRevAnswer"
  // (a ringing call), and the number keyed while the patch is Ready.
  virtual void OpenPatch() {}
  virtual void AnswerPatch() {}
  virtual void DialPatch(const std::string& /*number*/) {}
};

}  // namespace bw
