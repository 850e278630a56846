// WakeEvent: an eventfd that one thread signals to wake another that waits
// in poll() on it together with other descriptors. Signalled stays
// signalled until Clear.
// Threads: Signal from any thread; Clear from the waiting thread; Open and
// destruction while nobody waits.
#pragma once

namespace bw {

class WakeEvent {
 public:
  WakeEvent() = default;
  ~WakeEvent();
  WakeEvent(const WakeEvent&) = delete;
  WakeEvent& operator=(const WakeEvent&) = delete;

  // 0 or errno. Opening again first closes.
  int Open();
  void Close();
  int Fd() const { return fd_; }
  void Signal() const;
  void Clear() const;

 private:
  int fd_ = -1;
};

}  // namespace bw
