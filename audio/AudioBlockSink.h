// AudioBlockSink: where a capture hands each block of received audio (the
// station controller, which measures it, routes it to the transmitter and
// decides carrier by VOX).
//
// Threads: called on the main thread, synchronously, once per block.
// `data` is valid only during the call: `length` bytes (even) of 16-bit
// mono PCM at the station's rate. `source` is the capture's id: 0 the
// receiver, 1 the telephone line.
#pragma once

#include <cstddef>

namespace bw {

class AudioBlockSink {
 public:
  virtual ~AudioBlockSink() = default;
  virtual void OnAudioBlock(int source, const std::byte* data, int length) = 0;
};

}  // namespace bw
