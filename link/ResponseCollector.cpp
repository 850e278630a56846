#include "link/ResponseCollector.h"

#include <chrono>
#include <string_view>

namespace bw {

namespace {

constexpr std::string_view kBlank = " \r\n";
constexpr std::string_view kErrorLine = "ERROR\r\n";

std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(kBlank);
  return text.substr(first, last - first + 1);
}

}  // namespace

void ResponseCollector::Begin(std::string command, std::string terminator) {
  std::lock_guard lock(mutex_);
  echo_ = std::move(command) + "\r";
  terminator_ = std::move(terminator);
  text_.clear();
  complete_ = false;
}

void ResponseCollector::Append(std::span<const uint8_t> block) {
  bool completed = false;
  {
    std::lock_guard lock(mutex_);
    text_.append(reinterpret_cast<const char*>(block.data()), block.size());
    // From here on text_ holds the finished answer; testing it again would let a later block's CR
    // LF trigger a second trim.
    if (complete_) return;
    std::string_view answer(text_);
    // Matches once the whole echo is there: after "AT" nothing is removed, after "ATZ\r" all of it
    // is.
    if (answer.starts_with(echo_)) answer.remove_prefix(echo_.size());
    const size_t start = answer.find_first_not_of(kBlank);
    if (start == std::string_view::npos) return;  // nothing but the lead-in yet
    answer.remove_prefix(start);
    if (!terminator_.empty() && answer.ends_with(terminator_)) {
      answer.remove_suffix(terminator_.size());
      // Matters for endings such as "OK\r\n"; with the default ending, "ERROR\r\n" already matches
      // the branch above and trims to the same "ERROR".
      completed = true;
    } else if (answer.ends_with(kErrorLine)) {
      completed = true;
    }
    if (!completed) return;
    text_ = std::string(Trim(answer));
    complete_ = true;
  }
  done_.notify_all();
}

bool ResponseCollector::Wait(uint32_t timeout_ms) {
  std::unique_lock lock(mutex_);
  // The predicate returns at once if the answer completed before the wait began, and ignores
  // spurious wake-ups.
  return done_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                        [this] { return complete_; });
}

bool ResponseCollector::IsComplete() const {
  std::lock_guard lock(mutex_);
  return complete_;
}

std::string ResponseCollector::Response() const {
  std::lock_guard lock(mutex_);
  return text_;
}

}  // namespace bw
