// PostedMessages: for tests whose messages are posted by real I/O threads
// (a port's monitor or reader), which a virtual-time loop cannot wait for.
// It runs the programs' own loop in real time and records what it handles.
// Threads: the test's main thread.
#pragma once

#include <memory>
#include <vector>

#include "platform/QtMessageLoop.h"

namespace bw {

class PostedMessages {
 public:
  PostedMessages();  // makes the process's QCoreApplication when needed
  ~PostedMessages();

  MessageLoop& Loop();
  // Handles messages until `count` with `id` have been seen, or 5 s have
  // passed; true when they were.
  bool WaitFor(uint32_t id, size_t count);
  // Handles what is queued now.
  void Drain();
  // The messages with `id` handled so far.
  std::vector<Message> Seen(uint32_t id) const;

 private:
  std::unique_ptr<QtMessageLoop> loop_;
  std::vector<Message> seen_;
};

}  // namespace bw
