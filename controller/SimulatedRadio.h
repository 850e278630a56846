// SimulatedRadio: the radio of a station without one, for the
// demonstration, tests and dry runs. It stands in for the sound card and
// the serial ports: the receiver plays a recording (then silence), the
// carrier line follows a script, the transmitter's audio and push-to-talk
// line go into a TransmitterRecording (a WAV file and its timeline).
//
//   SimulatedRadio radio(loop, rate, Layout::kOnAir, "rx.wav", "tx.wav",
//                        "tx-timeline.txt");
//   WaveOutFactory transmitters = radio.Transmitters();  // every number
//   ControlLinePort port(radio.Lines());                 // every port
//
// The transmitter's files are created when its device is first opened or
// keyed (or by Open).
// Station time 0 is when the radio was made.
// Threads: main thread only. Lifetime: `loop` must outlive the radio, and
// the radio every device, port and factory made from it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controller/WaveDeviceFactory.h"
#include "link/CarrierScript.h"
#include "platform/MessageLoop.h"
#include "platform/serial/SimulatedLines.h"
#include "platform/wave/TransmitterRecording.h"

namespace bw {

class SimulatedRadio {
 public:
  using Layout = TransmitterRecording::Layout;

  // `receiver_path`: the recording the receiver plays ("" for silence);
  // the transmitter writes `tx_path` and `timeline_path`.
  SimulatedRadio(MessageLoop& loop, int sample_rate, Layout layout,
                 std::string receiver_path, std::string tx_path,
                 std::string timeline_path);
  SimulatedRadio(const SimulatedRadio&) = delete;
  SimulatedRadio& operator=(const SimulatedRadio&) = delete;

  // Creates the transmitter's files now (see TransmitterRecording::Open).
  Status Open() { return recording_.Open(); }
  const std::string& TransmitterPath() const { return recording_.WavPath(); }
  const std::string& TimelinePath() const { return recording_.TimelinePath(); }
  const std::string& ReceiverPath() const { return rx_path_; }
  // The names the station shows for the three files (the paths, unless
  // set: a dry run shows where its files will end up).
  void SetShownNames(std::string receiver, std::string transmitter,
                     std::string timeline);
  const std::string& ShownTimeline() const { return shown_timeline_; }

  // The radio's transmitter and receiver as devices.
  std::unique_ptr<WaveOutDevice> MakeTransmitter();
  std::unique_ptr<WaveInDevice> MakeReceiver() const;
  // Factories whose every device is the radio's (and no sound card).
  WaveOutFactory Transmitters();
  WaveInFactory Receivers() const;
  // An opener of control lines for every port number.
  LineOpener Lines() const { return SimulatedLineState::Opener(lines_); }

  // The push-to-talk line (opening the files first).
  void SetKeyed(bool on);
  bool IsKeyed() const { return recording_.IsKeyed(); }

  // From now on, the carrier follows `changes` (station times): each one
  // sets the lines' status word to `carrier_bit` or 0 and posts
  // WM_PORT_STATUS (port `port`, the status word) when it happens. Changes
  // already in the past happen at once.
  void ScheduleCarrier(const std::vector<CarrierChange>& changes, int port,
                       uint32_t carrier_bit);

  // Told once when the transmitter's files stop being written (a full
  // disk, the 4 GiB a WAV file holds): see TransmitterRecording.
  void SetFailureHandler(std::function<void(const Status&)> handler) {
    recording_.SetFailureHandler(std::move(handler));
  }
  // Writes out the transmitter's files (see TransmitterRecording::Finish).
  void Finish(int64_t end_ms = -1) { recording_.Finish(end_ms); }

 private:
  MessageLoop& loop_;
  const uint32_t start_tick_;
  std::string rx_path_;
  TransmitterRecording recording_;
  std::string shown_rx_, shown_tx_, shown_timeline_;  // after recording_
  std::shared_ptr<SimulatedLineState> lines_ =
      std::make_shared<SimulatedLineState>();
  // Lives as long as the radio: a change scheduled on the loop finds it
  // expired once the radio is gone.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace bw
