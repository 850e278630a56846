// LoginGuard: slows down the guessing of the web control's password.
// After kMaxFailures failed logins from one address within kWindowMs, that
// address is refused (429) for kBlockMs. A good login clears the
// address's count. At most kMaxAddresses are remembered; when full, the
// address whose last failure is oldest is forgotten first.
//
// Times are the 32-bit millisecond tick (unsigned differences, so the
// tick may wrap). Threads: any, under one lock.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace bw {

class LoginGuard {
 public:
  static constexpr int kMaxFailures = 5;
  static constexpr uint32_t kWindowMs = 10 * 60 * 1000;
  static constexpr uint32_t kBlockMs = 10 * 60 * 1000;
  static constexpr size_t kMaxAddresses = 4096;

  // Whether requests from `address` are refused at `now`.
  bool IsBlocked(const std::string& address, uint32_t now);
  // Counts a failed login. True exactly when this failure starts a block,
  // so that the block is reported once.
  bool RecordFailure(const std::string& address, uint32_t now);
  void RecordSuccess(const std::string& address);

 private:
  struct Entry {
    std::deque<uint32_t> failures;  // ticks within the window, oldest first
    bool blocked = false;
    uint32_t blocked_at = 0;
    uint32_t last = 0;
  };
  void ForgetOldest(uint32_t now);

  std::mutex mutex_;
  std::map<std::string, Entry> entries_;  // guarded by mutex_
};

}  // namespace bw
