// CwGenerator turns text into Morse code for one mixer channel: station
// identification, CW announcements and command confirmations.
//
// Timing in units u = trunc(rate / (wpm * 0.8)) samples: a dit is 1 unit
// of tone, a dah 3, each followed by 1 unit of silence; every character
// adds 2 more (3 between characters), a space adds its own 2 (5 between
// words). Tones rise and fall along a quarter sine over the envelope time.
//
// Threads: main thread. Lifetime: `loop` must outlive the generator; the
// mixer given to Send must outlive the sending.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "audio/QueuedSource.h"

namespace bw {

class CwGenerator {
 public:
  static constexpr int kDefaultSpeed = 20;       // words per minute
  static constexpr int kDefaultPitch = 1000;     // Hz
  static constexpr int kDefaultEnvelope = 3000;  // microseconds of rise
  static constexpr int kDefaultRate = 11025;

  explicit CwGenerator(MessageLoop& loop);

  // Each positive argument replaces the stored value.
  // Rebuilds the element buffers; what is being sent is not disturbed.
  void Configure(int speed, int pitch, int envelope, int sample_rate);
  // Queues the text's elements and starts playing; an empty text only
  // starts (the channel is reported done at the next mix pass).
  void Send(std::string_view text, OutputMixer& mixer, int channel);
  // Stops what is queued and resets the channel.
  void Clear() { queue_.Clear(); }

  // The samples Send queues for `text`, in order.
  std::vector<int16_t> Render(std::string_view text) const;
  // The dit/dah pattern of a character ("" for none, e.g. space), or
  // nullptr when the character is ignored altogether.
  static const char* Code(char c);

  int Speed() const { return speed_; }
  int Pitch() const { return pitch_; }
  int Envelope() const { return envelope_; }
  int SampleRate() const { return rate_; }
  QueuedSource& Queue() { return queue_; }

 private:
  template <typename Sink>
  void ForEachBuffer(std::string_view text, Sink sink) const;

  QueuedSource queue_;
  std::vector<int16_t> dit_, dah_, gap_;
  int pitch_ = kDefaultPitch;
  int speed_ = kDefaultSpeed;
  int envelope_ = kDefaultEnvelope;
  int rate_ = kDefaultRate;
};

// A tone of `length` samples: `samples_per_cycle` = rate / pitch, rising
// and falling over trunc(`rise`) samples (none when rise < 1).
std::vector<int16_t> ShapedTone(int length, double samples_per_cycle,
                                double rise);

}  // namespace bw
