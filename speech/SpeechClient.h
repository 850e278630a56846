// SpeechClient speaks the contents of a text file into one output-mixer
// channel: "Synthesized voice announcement" events on channel 2. A worker
// thread of its own reads the file, loads the speech library (by file
// name, on every Speak: ParlerinLibrary), installs its callback with the
// block format (16-bit mono at the station's rate) and has the library
// say the text. The rendered audio comes back through the callback on the
// worker's own thread and is written into the channel like any source's,
// after the announcement AGC when it is on; each sentence start is
// reported as a natural pause (WM_AUDIO_PAUSE through the mixer).
//
// Whatever happens - the end of the text, Stop, a missing library, export
// or voice - the worker ends with the channel's end mark.
//
// Pause holds the rendering itself: the callback waits at the pause gate
// before it writes, so after Resume speech goes on where it stopped.
//
// Threads: every method runs on the main thread. The worker (and the
// callback it runs inside the library) touches only its own state and the
// channel, and waits only through the loop; Stop ends those waits at once.
// Lifetime: `loop` must outlive the client; the mixer or target given to
// Speak must outlive the worker (until Stop, the next Speak or
// destruction).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio/AutoGainControl.h"
#include "audio/ChannelTarget.h"
#include "audio/SourceWorker.h"
#include "platform/wave/ReadableFile.h"

namespace bw {

class MessageLoop;
class OutputMixer;

class SpeechClient {
 public:
  // `library`: the speech library's file name or path
  // (ParlerinLibrary::DefaultPath for the station's).
  SpeechClient(MessageLoop& loop, int sample_rate, std::string library);
  ~SpeechClient();  // stops the worker
  SpeechClient(const SpeechClient&) = delete;
  SpeechClient& operator=(const SpeechClient&) = delete;

  // The station's rate (`SampleRate`) and announcement AGC (`AnncAGC`);
  // both take effect at the next Speak.
  void SetSampleRate(int sample_rate) { sample_rate_ = sample_rate; }
  void SetAgc(bool enabled) { agc_enabled_ = enabled; }
  // The library's voice by name ("en-us", "en-gb+f3", ...); empty for its
  // default. Takes effect at the next Speak and IsAvailable.
  void SetVoice(std::string voice) { voice_ = std::move(voice); }

  // Stops speech in progress, then speaks the text file `path` into
  // `channel` of `mixer` (null: render, play nowhere, write no end mark).
  // Returns 0 when the worker has started, -1 when the file cannot be
  // opened for reading as a regular file (nothing else changes then).
  int Speak(const std::string& path, OutputMixer* mixer, int channel);
  // The same into any target (null: nowhere).
  int Speak(const std::string& path, ChannelTarget* target);

  // Ends the worker at once (also while paused or waiting for room); the
  // channel is emptied, so nothing more of the text is heard, and the end
  // mark follows. Harmless when idle.
  void Stop() { worker_.Stop(); }
  void Pause() { worker_.Pause(); }
  void Resume() { worker_.Resume(); }
  // From Speak until the worker has ended or been stopped.
  bool IsSpeaking() const { return worker_.IsRunning(); }

  // Whether the library loads and has the voice (it is loaded and
  // unloaded again). Takes some milliseconds the first time.
  bool IsAvailable() const;

 private:
  // REQUIRES: no worker runs.
  void Begin(ReadableFile file, ChannelTarget* target);
  static int32_t OnSpeech(void* context, int32_t message, const void* data,
                          uint32_t length);
  void Run();
  void SayText(const std::string& text);
  // False when stopped: the library is to stop rendering.
  bool DeliverAudio(const void* data, uint32_t length);

  MessageLoop& loop_;
  const std::string library_;
  int sample_rate_;
  bool agc_enabled_ = false;
  std::string voice_;

  // Set by Speak while no worker runs; read by the worker.
  ReadableFile file_;
  std::unique_ptr<MixerChannel> mixer_channel_;
  int rate_ = 0;
  bool agc_ = false;
  std::string speaking_voice_;

  // The worker's own (the callback runs on the worker's thread).
  AutoGainControl agc_state_;

  SourceWorker worker_{loop_, {}};  // last: stopped before the above go
};

}  // namespace bw
