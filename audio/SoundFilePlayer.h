// SoundFilePlayer plays a WAV or MP3 file (or another sound file
// libsndfile reads) into one output-mixer channel from a worker thread of
// its own. The station has two: announcements on channel 2, the voice
// identification and named signals on channel 4.
//
// The worker picks the decoder by the path's extension (SoundKindOfPath),
// decodes one second of the file at a time, converts it to 16-bit mono at
// the station's rate and writes it into the channel. With the silence
// watch on it marks quiet seconds as natural pauses (WM_AUDIO_PAUSE, see
// SilenceWatch); with the AGC on it levels the audio first. Whatever
// happens - the end of the file, a damaged or mislabelled file, an
// unknown extension, Stop - it ends with the channel's end mark, so the
// mixer reports the channel done.
//
// Threads: every method runs on the main thread. The worker (SourceWorker)
// touches only its decoder, its own state and the channel, and does every
// wait through the loop (MessageLoop::WaitFor); Stop ends those waits at
// once.
// Lifetime: `loop` must outlive the player; the mixer or target given to
// Play must outlive the worker (until Stop, the next Play or destruction).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "audio/AutoGainControl.h"
#include "audio/ChannelTarget.h"
#include "audio/SilenceWatch.h"
#include "audio/SourceWorker.h"
#include "platform/wave/ReadableFile.h"

namespace bw {

class MessageLoop;
class OutputMixer;
class SoundFileDecoder;

class SoundFilePlayer {
 public:
  SoundFilePlayer(MessageLoop& loop, int sample_rate);
  ~SoundFilePlayer();  // stops the worker
  SoundFilePlayer(const SoundFilePlayer&) = delete;
  SoundFilePlayer& operator=(const SoundFilePlayer&) = delete;

  // The station's rate (`SampleRate`) and announcement AGC (`AnncAGC`);
  // both take effect at the next Play.
  void SetSampleRate(int sample_rate) { sample_rate_ = sample_rate; }
  void SetAgc(bool enabled) { agc_enabled_ = enabled; }

  // Stops any playback in progress, then plays `path` into `channel` of
  // `mixer` (null: decode, play nowhere, write no end mark). Returns 0
  // when the worker has started, -1 when the path cannot be opened for
  // reading as a regular file (nothing else changes then).
  int Play(const std::string& path, OutputMixer* mixer, int channel,
           bool silence_watch);
  // The same into any target (null: nowhere).
  int Play(const std::string& path, ChannelTarget* target, bool silence_watch);

  // Ends the worker (at once, also while paused or waiting for room),
  // which resets the channel and writes the end mark. Harmless when idle.
  void Stop() { worker_.Stop(); }
  // Holds playback between blocks until Resume; what the channel already
  // holds plays on.
  void Pause() { worker_.Pause(); }
  void Resume() { worker_.Resume(); }
  // From Play until the worker has ended or been stopped.
  bool IsPlaying() const { return worker_.IsRunning(); }

 private:
  // REQUIRES: no worker runs.
  void Begin(const std::string& path, ReadableFile file, ChannelTarget* target,
             bool silence_watch);
  void Run();
  // Decodes and delivers the whole file; false when stopped.
  bool PlayFile(SoundFileDecoder& decoder);
  // Silence watch, AGC, then the channel; false when stopped.
  bool Deliver(std::vector<int16_t>& samples);

  MessageLoop& loop_;
  int sample_rate_;
  bool agc_enabled_ = false;

  // Set by Play while no worker runs; read by the worker.
  std::string path_;
  ReadableFile file_;  // the worker takes it when it starts
  std::unique_ptr<MixerChannel> mixer_channel_;
  bool watch_ = false;
  int rate_ = 0;  // the rate of this playback
  bool agc_ = false;

  // The worker's own.
  AutoGainControl agc_state_;
  SilenceWatch silence_;

  SourceWorker worker_{loop_, {}};  // last: stopped before the above go
};

}  // namespace bw
