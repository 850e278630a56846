// SilenceWatch: finds the natural pauses of an announcement in the blocks
// a player delivers. It keeps the peaks of the last second of blocks; once
// more than 1000 ms have been seen, each new block drops the oldest peak,
// and when every peak still kept is below 2048 the new block is marked.
// With the players' one-second blocks this marks each quiet block after
// the first.
//
// Threads: one caller at a time (the player's worker).
#pragma once

#include <cstdint>
#include <deque>
#include <span>

namespace bw {

class SilenceWatch {
 public:
  static constexpr int kThreshold = 2048;
  static constexpr int kWindowMs = 1000;

  void Clear();
  // Adds a block of samples at `sample_rate`; true when it is to be
  // marked as a natural pause.
  bool Add(std::span<const int16_t> block, int sample_rate);

 private:
  int window_ms_ = 0;
  std::deque<int> peaks_;
};

// The largest magnitude in `block` (32768 for -32768), 0 when empty.
int BlockPeak(std::span<const int16_t> block);

}  // namespace bw
