#include "link/ModemInitializer.h"

#include <utility>

namespace bw {

bool ModemInitializer::Start(std::function<void(bool ok)> done) {
  Cancel();
  if (!modem_.CanInitialize()) return false;
  self_ = std::make_shared<ModemInitializer*>(this);
  done_ = std::move(done);
  sequence_.emplace(modem_.ModemType(), modem_.Limits());
  Send(sequence_->First());
  return true;
}

void ModemInitializer::Cancel() {
  if (!sequence_) return;
  self_.reset();
  modem_.FinishCommand();
  sequence_.reset();
  done_ = nullptr;
}

void ModemInitializer::Send(const ModemInitSequence::Step& step) {
  const uint64_t id = ++step_id_;
  std::weak_ptr<ModemInitializer*> self = self_;
  auto resume = [self, id] {
    if (const std::shared_ptr<ModemInitializer*> alive = self.lock())
      (*alive)->Continue(id);
  };
  MessageLoop* loop = &loop_;  // the reader thread touches nothing else
  const bool written =
      modem_.StartCommand(step.command, step.terminator,
                          [loop, resume] { loop->PostCall(resume); });
  if (!written || step.timeout_ms == 0) {
    loop_.PostCall(resume);
  } else {
    loop_.PostDelayed(step.timeout_ms, resume);
  }
}

void ModemInitializer::Continue(uint64_t id) {
  if (!sequence_ || id != step_id_) return;
  const bool ok = modem_.FinishCommand();
  if (std::optional<ModemInitSequence::Step> next =
          sequence_->Next(ok, modem_.Response())) {
    Send(*next);
    return;
  }
  modem_.AdoptInitialization(*sequence_);
  const bool succeeded = sequence_->Succeeded();
  std::function<void(bool)> done = std::move(done_);
  sequence_.reset();
  self_.reset();
  if (done) done(succeeded);
}

}  // namespace bw
