#include "link/LoginGuard.h"

namespace bw {

bool LoginGuard::IsBlocked(const std::string& address, uint32_t now) {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(address);
  if (it == entries_.end() || !it->second.blocked) return false;
  if (now - it->second.blocked_at < kBlockMs) return true;
  entries_.erase(it);  // the block is over; counting starts afresh
  return false;
}

bool LoginGuard::RecordFailure(const std::string& address, uint32_t now) {
  std::lock_guard lock(mutex_);
  if (entries_.size() >= kMaxAddresses && entries_.count(address) == 0)
    ForgetOldest(now);
  Entry& e = entries_[address];
  e.last = now;
  if (e.blocked) return false;
  while (!e.failures.empty() && now - e.failures.front() >= kWindowMs)
    e.failures.pop_front();
  e.failures.push_back(now);
  if (static_cast<int>(e.failures.size()) < kMaxFailures) return false;
  e.blocked = true;
  e.blocked_at = now;
  e.failures.clear();
  return true;
}

void LoginGuard::RecordSuccess(const std::string& address) {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(address);
  if (it != entries_.end() && !it->second.blocked) entries_.erase(it);
}

void LoginGuard::ForgetOldest(uint32_t now) {
  // Not a hot path: only while someone fills the table.
  auto oldest = entries_.begin();
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (now - it->second.last > now - oldest->second.last) oldest = it;
  }
  if (oldest != entries_.end()) entries_.erase(oldest);
}

}  // namespace bw
