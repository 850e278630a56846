// CallAudio: the audio of the current telephone call, as two queues of
// 16-bit mono samples at 8000 Hz between the SIP stack's media thread and
// the station.
//
// Heard: what the far end sends. The stack's playback side appends to it
// (AppendHeard); the station's capture device of the call takes from it
// (TakeHeard). Sent: what the station says into the call. The station's
// playback device appends (AppendSent); the stack's capture side takes
// exactly as many samples as each of its ticks needs (TakeSent), silence
// where the station has given none.
//
// Each queue holds at most `capacity` samples (one second by default);
// appending more drops the oldest, so a side that stops taking never makes
// the call's delay grow without bound.
//
// Threads: every method may be called from any thread; one mutex guards
// both queues.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>

namespace bw {

class CallAudio {
 public:
  static constexpr int kRate = 8000;

  explicit CallAudio(size_t capacity = kRate) : capacity_(capacity) {}
  CallAudio(const CallAudio&) = delete;
  CallAudio& operator=(const CallAudio&) = delete;

  void AppendHeard(std::span<const int16_t> samples);
  // Moves up to out.size() samples into `out`; returns how many.
  size_t TakeHeard(std::span<int16_t> out);

  void AppendSent(std::span<const int16_t> samples);
  // Fills all of `out`: queued samples first, then silence. Returns how
  // many were queued ones.
  size_t TakeSent(std::span<int16_t> out);

  // Empties both queues (a call begins or ends).
  void Clear();

 private:
  static void Append(std::deque<int16_t>& queue, size_t capacity,
                     std::span<const int16_t> samples);
  static size_t Take(std::deque<int16_t>& queue, std::span<int16_t> out);

  const size_t capacity_;
  std::mutex mutex_;
  std::deque<int16_t> heard_;  // guarded by mutex_
  std::deque<int16_t> sent_;   // guarded by mutex_
};

}  // namespace bw
