// FlushHandshake: how the owner of a device gets the device's buffers back,
// in order, from the device's own thread, which may be holding one inside
// ALSA at that moment. The buffer held returns first, then the queue:
// whoever returns buffers runs the flush, so the order never breaks.
//
// Threads: every call is made with the device's mutex held (`lock` owns
// it in Flush); Take, Requested and Release come from the device's thread,
// Flush from the owner's.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace bw {

class FlushHandshake {
 public:
  // The device's thread holds a buffer outside the queue from now on.
  void Take() { holding_ = true; }
  // Whether the owner is waiting for the buffer held: let go of it soon.
  bool Requested() const { return requested_; }
  // The held buffer has been returned. Runs `flush` when the owner asked
  // for one, and wakes it.
  template <typename F>
  void Release(F&& flush) {
    holding_ = false;
    if (!requested_) return;
    flush();
    requested_ = false;
    done_.notify_all();
  }

  // Runs `flush` at once when the device's thread holds no buffer; else
  // asks for it and waits until the thread has returned its buffer and
  // flushed.
  template <typename F>
  void Flush(std::unique_lock<std::mutex>& lock, F&& flush) {
    if (!holding_) {
      flush();
      return;
    }
    requested_ = true;
    done_.wait(lock, [this] { return !requested_; });
  }
  // The same, waiting at most `limit`. False when the limit passed: the
  // flush is still to come, from the device's thread, once it lets go.
  template <typename F>
  bool FlushWithin(std::unique_lock<std::mutex>& lock,
                   std::chrono::milliseconds limit, F&& flush) {
    if (!holding_) {
      flush();
      return true;
    }
    requested_ = true;
    return done_.wait_for(lock, limit, [this] { return !requested_; });
  }

 private:
  bool holding_ = false;    // guarded by the device's mutex
  bool requested_ = false;  // guarded by the device's mutex
  std::condition_variable_any done_;
};

}  // namespace bw
