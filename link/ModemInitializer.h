// ModemInitializer: sets up the control-link modem (ModemInitSequence)
// without ever waiting on the main thread. Each command is written; its
// answer, reported by the port's reader, or its time limit, a timer of the
// message loop, continues the sequence from the loop. So the station's
// audio keeps flowing while a slow or silent modem is set up, and the
// whole conversation runs in virtual time too.
//
// Threads: main thread (the loop's) only. Lifetime: `modem` and `loop` are
// borrowed and must outlive the initializer; destroying it cancels.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "link/ControlModem.h"
#include "platform/MessageLoop.h"

namespace bw {

class ModemInitializer {
 public:
  ModemInitializer(ControlModem& modem, MessageLoop& loop)
      : modem_(modem), loop_(loop) {}
  ~ModemInitializer() { Cancel(); }
  ModemInitializer(const ModemInitializer&) = delete;
  ModemInitializer& operator=(const ModemInitializer&) = delete;

  // Starts the conversation on the open modem; `done` runs later on the
  // loop with the outcome (as Initialize's). Cancels one that runs. False,
  // and `done` never runs, when the modem's state allows no initialising.
  bool Start(std::function<void(bool ok)> done);
  // Ends a running conversation: the port gets its own callbacks back and
  // `done` does not run. Harmless when none runs.
  void Cancel();
  bool IsRunning() const { return sequence_.has_value(); }

 private:
  void Send(const ModemInitSequence::Step& step);
  // The answer or the time limit of step `id` (later ones are ignored).
  void Continue(uint64_t id);

  ControlModem& modem_;
  MessageLoop& loop_;
  std::optional<ModemInitSequence> sequence_;
  std::function<void(bool)> done_;
  uint64_t step_id_ = 0;
  // Calls posted to the loop hold it weakly: after Cancel or destruction
  // they find it gone and do nothing.
  std::shared_ptr<ModemInitializer*> self_;
};

}  // namespace bw
