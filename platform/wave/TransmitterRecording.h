// TransmitterRecording: what a simulated transmitter puts on the air, laid
// out on station time. Station time 0 is when the recording was made; one
// sample of the file stands for one sample period of station time.
//
// The device in front of it hands over its audio ahead of time, as a
// sound card's queue does (Play): each buffer is heard after the audio
// before it, or now when nothing is queued. Which of it goes on the air
// is decided when its time comes, by the push-to-talk line (SetKeyed) at
// that moment; audio that a device drops before it plays (Reset, Close)
// was never heard (DropUnplayed). A keyed transmitter with nothing to send
// sends silence.
//
// Two layouts:
//   kOnAir      the WAV file holds only what was sent while keyed, one
//               transmission after the other; the timeline says when each
//               key-up and unkey happened and where in the file it begins
//               ("12.345\tkey\t3.210": station seconds, the change, file
//               seconds). The file never grows while the transmitter is
//               off.
//   kWholeTime  the WAV file holds every sample of station time, silence
//               while unkeyed; the timeline lines are "12.345\tkey".
// The WAV file is 16-bit mono at the rate given; its header is brought up
// to date about once a second of audio as it grows (and at Finish), so it
// can be read during a run. A file that cannot be written on (a full disk)
// or would pass what a WAV file can hold (4 GiB, about 54 hours at 11025
// Hz) stops growing, and the failure handler hears of it once:
// kCannotWriteSoundFile (%1 the path, %2 why), kCannotWriteFile for the
// timeline, or kRecordingFull (%1 the path).
//
// Threads: main thread only (the loop's, as every wave device).
// Lifetime: `loop` is borrowed and must outlive the recording.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/Status.h"

namespace bw {

class MessageLoop;

class TransmitterRecording {
 public:
  enum class Layout { kOnAir, kWholeTime };

  // The files are `wav_path` and `timeline_path`; nothing is created yet.
  TransmitterRecording(const MessageLoop& loop, int sample_rate, Layout layout,
                       std::string wav_path, std::string timeline_path);
  ~TransmitterRecording();  // Finish
  TransmitterRecording(const TransmitterRecording&) = delete;
  TransmitterRecording& operator=(const TransmitterRecording&) = delete;

  // Creates (replaces) both files, the first time it is called; Ok at once
  // while open. Fails with kCannotWriteSoundFile (WAV path, system text) or
  // kCannotWriteFile (timeline path, system text), and with
  // kCannotWriteFile after Finish (a finished recording stays closed).
  Status Open();
  bool IsOpen() const { return wav_ != nullptr; }
  const std::string& WavPath() const { return wav_path_; }
  const std::string& TimelinePath() const { return timeline_path_; }

  // 16-bit mono samples that start to play now, or after what is queued.
  void Play(std::span<const std::byte> pcm);
  // Forgets what is queued and has not played yet.
  void DropUnplayed();
  // The push-to-talk line. A change is written to the timeline; setting the
  // state it already has writes nothing.
  void SetKeyed(bool on);
  bool IsKeyed() const { return keyed_; }

  // Writes out everything up to `end_ms` of station time (kWholeTime: the
  // file then holds exactly that much; later audio is dropped) or up to now
  // (end_ms < 0), and closes both files. Harmless when closed.
  void Finish(int64_t end_ms = -1);

  // Told once, on the main thread, when the files stop being written.
  void SetFailureHandler(std::function<void(const Status&)> handler) {
    on_failure_ = std::move(handler);
  }
  // The most sample bytes the WAV file gets (tests make it small).
  void SetLimit(uint64_t max_data_bytes) { max_data_bytes_ = max_data_bytes; }

  int SampleRate() const { return rate_; }
  // Samples written to the WAV file so far.
  int64_t SamplesWritten() const { return file_samples_; }

 private:
  struct SfCloser {
    void operator()(void* file) const;
  };
  struct FileCloser {
    void operator()(std::FILE* file) const {
      if (file) std::fclose(file);
    }
  };

  int64_t NowSample() const;
  int64_t NowMs() const;
  // Puts station time up to sample `to` behind us: each sample period
  // is sent (keyed) or not, with its audio or silence.
  void Advance(int64_t to);
  void WriteSamples(const int16_t* samples, size_t count);
  void Fail(const Status& failure);

  const MessageLoop& loop_;
  const int rate_;
  const Layout layout_;
  const uint32_t start_tick_;
  const std::string wav_path_;
  const std::string timeline_path_;
  bool finished_ = false;
  std::unique_ptr<void, SfCloser> wav_;
  std::unique_ptr<std::FILE, FileCloser> timeline_;
  std::deque<int16_t> queued_;  // starts at sample queued_end_ - size()
  int64_t queued_end_ = 0;
  int64_t done_ = 0;  // station samples already decided
  int64_t file_samples_ = 0;
  int64_t header_samples_ = 0;  // file_samples_ when the header was written
  bool keyed_ = false;
  std::vector<int16_t> chunk_;
  uint64_t max_data_bytes_;
  bool failed_ = false;  // the files stopped being written
  std::function<void(const Status&)> on_failure_;
};

}  // namespace bw
