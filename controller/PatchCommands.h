// PatchCommands: what the touch-tone commands ask of the autopatch. Until
// the autopatch exists, NoPatch stands in: the patch stays idle and every
// command does nothing.
//
// Threads: main thread only.
#pragma once

#include <string>

namespace bw {

enum PatchStateValue : int {
  kPatchIdle = 0,
  kPatchReady = 1,  // waiting for a number
  kPatchConnecting = 2,
  kPatchActive = 3,
  kPatchRinging = 4,
};

class PatchCommands {
 public:
  virtual ~PatchCommands() = default;
  virtual int PatchState() const = 0;
  virtual void OpenPatch() = 0;
  virtual void ClosePatch() = 0;
  virtual void AnswerPatch() = 0;
  virtual void DialPatch(const std::string& number) = 0;
};

class NoPatch final : public PatchCommands {
 public:
  int PatchState() const override { return kPatchIdle; }
  void OpenPatch() override {}
  void ClosePatch() override {}
  void AnswerPatch() override {}
  void DialPatch(const std::string&) override {}
};

}  // namespace bw
