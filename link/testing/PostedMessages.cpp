#include "link/testing/PostedMessages.h"

#include <QCoreApplication>

namespace bw {

namespace {

void EnsureApplication() {
  if (QCoreApplication::instance()) return;
  // These are static because Qt refers to argc and argv for as long as the application object
  // lives.
  static int argc = 1;
  static char name[] = "bellwarden-test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication application(argc, argv);
}

}  // namespace

PostedMessages::PostedMessages() {
  EnsureApplication();
  loop_ = std::make_unique<QtMessageLoop>();
  loop_->SetHandler([this](const Message& m) { seen_.push_back(m); });
}

PostedMessages::~PostedMessages() = default;

MessageLoop& PostedMessages::Loop() { return *loop_; }

// The count is a total since construction, so messages handled earlier count too.
bool PostedMessages::WaitFor(uint32_t id, size_t count) {
  return loop_->DispatchOnly(
      id, [&] { return Seen(id).size() >= count; }, 5000);
}

void PostedMessages::Drain() { loop_->Pump(0); }

std::vector<Message> PostedMessages::Seen(uint32_t id) const {
  std::vector<Message> of;
  for (const Message& m : seen_) {
    if (m.id == id) of.push_back(m);
  }
  return of;
}

}  // namespace bw
