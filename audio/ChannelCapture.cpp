#include "audio/ChannelCapture.h"

#include <cstring>

namespace bw {

int ChannelCapture::Write(const std::byte* data, int length, bool end_of_stream,
                          bool notify) {
  std::lock_guard lock(mutex_);
  // Taken before the samples are appended, so the mark is the block's start.
  if (notify) marks_.push_back(samples_.size());
  if (end_of_stream) ++end_marks_;
  if (!data || length <= 0) return 0;
  const size_t n = static_cast<size_t>(length) / 2;
  const size_t at = samples_.size();
  samples_.resize(at + n);
  std::memcpy(samples_.data() + at, data, n * 2);
  return length;
}

void ChannelCapture::Reset() {
  std::lock_guard lock(mutex_);
  // Only counted: samples and marks from before the reset stay readable.
  ++resets_;
}

std::vector<int16_t> ChannelCapture::Samples() const {
  std::lock_guard lock(mutex_);
  return samples_;
}

std::vector<size_t> ChannelCapture::PauseMarks() const {
  std::lock_guard lock(mutex_);
  return marks_;
}

int ChannelCapture::EndMarks() const {
  std::lock_guard lock(mutex_);
  return end_marks_;
}

int ChannelCapture::Resets() const {
  std::lock_guard lock(mutex_);
  return resets_;
}

}  // namespace bw
