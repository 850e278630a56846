// ResponseCollector: gathers what a modem sends back after one AT command
// and says when the answer is complete.
//
// The answer is complete when the text ends with the terminator (default
// "\r\n"; the terminator is then cut off) or with "ERROR\r\n" (kept), and
// is then trimmed of spaces, CR and LF at both ends. Two things do not
// count towards completion, because a modem sends them before any answer:
// the echo of the command itself ("ATZ\r", while echo is still on), and
// the CR LF with which a verbose result starts ("\r\nOK\r\n"); at 2400
// bit/s those arrive in blocks of their own and would otherwise complete
// an empty answer. Blocks that arrive after completion are still appended.
//
// Threads: Begin, Wait and Response on the caller's thread; Append on the
// port's reader thread. One lock guards the text and the complete flag.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>

namespace bw {

class ResponseCollector {
 public:
  // Forgets the previous answer and waits for the answer to `command`.
  void Begin(std::string command, std::string terminator = "\r\n");
  void Append(std::span<const uint8_t> block);
  // Waits up to `timeout_ms` for completion; true when complete.
  bool Wait(uint32_t timeout_ms);
  bool IsComplete() const;
  // The answer so far (trimmed once complete).
  std::string Response() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable done_;
  std::string echo_;        // guarded by mutex_
  std::string terminator_;  // guarded by mutex_
  std::string text_;        // guarded by mutex_
  bool complete_ = true;    // guarded by mutex_; nothing asked yet
};

}  // namespace bw
