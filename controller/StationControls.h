// StationControls: what the announcement runner and the touch-tone
// commands ask of the repeater controller that they are part of: the
// output operations, the transmitter, the identification, and the lines
// of the status panel they write.
//
// Threads: main thread only, like the controller itself.
#pragma once

#include <ctime>
#include <string>

namespace bw {

class StationControls {
 public:
  virtual ~StationControls() = default;

  // Marks an output channel busy or free (and stops its hang); callers
  // follow it with UpdateTransmitter.
  virtual void SetChannelBusy(int channel, bool busy) = 0;
  // Keys or unkeys the transmitter as the busy channels, tail and patch
  // require.
  virtual void UpdateTransmitter() = 0;
  // Identifies the station if due (or at once with `force`), by voice when
  // `allow_voice` and a voice identification is set, else in CW.
  virtual void SendID(bool force, bool allow_voice) = 0;
  // Sends `text` in CW on channel 1, holding the transmitter meanwhile.
  virtual void SendCW(const std::string& text) = 0;
  // Plays the sound file of a named signal on channel 4; false when there
  // is none, the signal player is busy or the file does not play.
  virtual bool PlaySignal(const std::string& name) = 0;
  virtual void SetTransmitterEnabled(bool on) = 0;
  // The transmit mixer's recorder is in use (a touch-tone recording or a
  // patch log); shared by both, so that only one records at a time.
  virtual bool IsRecorderBusy() const = 0;
  virtual void SetRecorderBusy(bool busy) = 0;

  virtual bool IsKeyed() const = 0;
  // Wall-clock time of the last identification, 0 = never.
  virtual std::time_t LastIdTime() const = 0;
  // Something went out since the last identification.
  virtual void NoteActivitySinceId() = 0;
  // Stops the periodic identification timer (timer 2).
  virtual void StopIdTimer() = 0;

  // The status panel: the activity line ("Active" / "Inactive") and the
  // two lines shared by the next event and the announcement now playing.
  virtual void ShowActivity(bool active) = 0;
  virtual void ShowEventLines(const std::string& line1,
                              const std::string& line2) = 0;
};

}  // namespace bw
