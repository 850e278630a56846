#include "platform/telephony/CallAudio.h"

#include <algorithm>

namespace bw {

void CallAudio::Append(std::deque<int16_t>& queue, size_t capacity,
                       std::span<const int16_t> samples) {
  if (samples.size() >= capacity) {
    queue.assign(samples.end() - static_cast<std::ptrdiff_t>(capacity),
                 samples.end());
    return;
  }
  const size_t room = capacity - samples.size();
  if (queue.size() > room) {
    queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(
                                                   queue.size() - room));
  }
  queue.insert(queue.end(), samples.begin(), samples.end());
}

size_t CallAudio::Take(std::deque<int16_t>& queue, std::span<int16_t> out) {
  const size_t n = std::min(out.size(), queue.size());
  std::copy_n(queue.begin(), n, out.begin());
  queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(n));
  return n;
}

void CallAudio::AppendHeard(std::span<const int16_t> samples) {
  std::lock_guard lock(mutex_);
  Append(heard_, capacity_, samples);
}

size_t CallAudio::TakeHeard(std::span<int16_t> out) {
  std::lock_guard lock(mutex_);
  return Take(heard_, out);
}

void CallAudio::AppendSent(std::span<const int16_t> samples) {
  std::lock_guard lock(mutex_);
  Append(sent_, capacity_, samples);
}

size_t CallAudio::TakeSent(std::span<int16_t> out) {
  size_t n;
  {
    std::lock_guard lock(mutex_);
    n = Take(sent_, out);
  }
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(n), out.end(), 0);
  return n;
}

void CallAudio::Clear() {
  std::lock_guard lock(mutex_);
  heard_.clear();
  sent_.clear();
}

}  // namespace bw
