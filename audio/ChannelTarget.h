// ChannelTarget: the one output-mixer channel a sound source writes into,
// as the source sees it. MixerChannel is the station's kind; tools and
// tests also use ChannelCapture, which keeps every write.
//
// Write has OutputMixer::Write's contract for one channel, always without
// restart: it returns the bytes taken (0 = full, wait 50 ms and retry; a
// negative result abandons the block), null data or length 0 only sets
// the end-of-stream flag, and `notify` reports a natural pause
// (WM_AUDIO_PAUSE). Reset empties the channel.
//
// Threads: both are called from a source's own thread.
#pragma once

#include <cstddef>

namespace bw {

class OutputMixer;

class ChannelTarget {
 public:
  virtual ~ChannelTarget() = default;
  virtual int Write(const std::byte* data, int length, bool end_of_stream,
                    bool notify) = 0;
  virtual void Reset() = 0;
};

// Channel `channel` of `mixer`, which must outlive the target.
class MixerChannel final : public ChannelTarget {
 public:
  MixerChannel(OutputMixer& mixer, int channel)
      : mixer_(mixer), channel_(channel) {}
  int Write(const std::byte* data, int length, bool end_of_stream,
            bool notify) override;
  void Reset() override;

 private:
  OutputMixer& mixer_;
  const int channel_;
};

}  // namespace bw
