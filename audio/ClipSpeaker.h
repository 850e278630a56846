// ClipSpeaker speaks a text as a sequence of clips cut from one recording
// (the built-in spoken-digit recording), into one output-mixer channel,
// from a worker thread of its own. The autopatch reads a telephone number
// back with it on channel 2 (see ReadbackText).
//
// The worker splits the text into words (SplitClipWords) and plays the
// clip of each (FindClip: "4." falls back to "4"); words without a clip
// are skipped. Each clip is converted on its own from the recording's
// rate to 16-bit mono at the output rate. No end mark is written at the
// end: the read-back does not hold the channel busy.
//
// Threads: every method runs on the main thread; the worker touches only
// the recording it started with and the channel, and waits only through
// the loop. Lifetime: `loop` must outlive the speaker; the mixer or target
// given to Start must outlive the worker (until Stop, the next Start or
// destruction).
#pragma once

#include <memory>
#include <string>

#include "audio/ChannelTarget.h"
#include "audio/ClipRecording.h"
#include "audio/SourceWorker.h"

namespace bw {

class MessageLoop;
class OutputMixer;

class ClipSpeaker {
 public:
  explicit ClipSpeaker(MessageLoop& loop) : loop_(loop) {}
  ~ClipSpeaker();  // stops the worker
  ClipSpeaker(const ClipSpeaker&) = delete;
  ClipSpeaker& operator=(const ClipSpeaker&) = delete;

  // Reads the built-in recording and its labels; false when either is
  // missing or unreadable (the previous recording is then dropped). A
  // running worker keeps the recording it started with.
  bool Load();
  // The same from a recording and a label list given as files.
  bool Load(const std::string& wave_path, const std::string& labels_path);

  // Stops a worker in progress (it ends at once), then speaks `text` into
  // `channel` of `mixer` at `output_rate` from the loaded recording.
  // Returns 1. Without a loaded recording nothing is spoken.
  int Start(const std::string& text, OutputMixer* mixer, int channel,
            int output_rate);
  // The same into any target (null: nowhere).
  int Start(const std::string& text, ChannelTarget* target, int output_rate);

  // Ends the worker; a clip being written is cut off and its channel reset.
  void Stop() { worker_.Stop(); }
  bool IsRunning() const { return worker_.IsRunning(); }

 private:
  void Begin(const std::string& text, ChannelTarget* target, int output_rate);
  void Run();
  // False when stopped.
  bool PlayClip(const ClipRecording& recording, std::span<const int16_t> clip);

  MessageLoop& loop_;
  std::shared_ptr<const ClipRecording> loaded_;
  // Set by Start while no worker runs; read by the worker.
  std::shared_ptr<const ClipRecording> speaking_;
  std::string text_;
  std::unique_ptr<MixerChannel> mixer_channel_;
  int output_rate_ = 0;
  // No end mark: the read-back does not hold the channel busy. A stop
  // between clips leaves the last one playing.
  SourceWorker worker_{loop_, {false, SourceWorker::OnStop::kResetIfCut}};
};

}  // namespace bw
