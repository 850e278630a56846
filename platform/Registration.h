// Registration: a component's claim on one message id or timer id of a
// MessageLoop (MessageLoop::On, OnTimer). While it lives, the loop hands
// that id to the component's handler; destroying it (or Cancel) gives the
// id back, so a handler never runs after its owner is gone. A cancelled
// timer registration also kills its timer.
//
// Move-only. A default-constructed or moved-from registration holds
// nothing; so does one the loop refused because the id had an owner.
// Threads: main thread only. Lifetime: it must not outlive its loop.
#pragma once

#include <cstdint>
#include <utility>

namespace bw {

class MessageLoop;

class [[nodiscard]] Registration {
 public:
  Registration() = default;
  Registration(Registration&& other) noexcept { *this = std::move(other); }
  Registration& operator=(Registration&& other) noexcept;
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;
  ~Registration() { Cancel(); }

  // Gives the id back (and kills a timer). Harmless when holding nothing.
  void Cancel();
  // True while the registration holds its id.
  bool IsActive() const { return loop_ != nullptr; }

 private:
  friend class MessageLoop;
  Registration(MessageLoop* loop, bool timer, uint32_t id, uint64_t serial)
      : loop_(loop), timer_(timer), id_(id), serial_(serial) {}

  MessageLoop* loop_ = nullptr;
  bool timer_ = false;
  uint32_t id_ = 0;
  uint64_t serial_ = 0;
};

}  // namespace bw
