// StationView: what the station shows while it runs: the status panel's
// indicators and meters and the status bar's texts. The desktop window and
// the headless terminal implement it; each call only displays.
//
// Every method has a do-nothing default, so a view shows only what it
// wants. Times arrive as finished texts ("3:05 PM Today").
// Threads: called by the repeater controller on the main thread only.
// Implementations never change station state from inside a call.
#pragma once

#include <string_view>

namespace bw {

class StationView {
 public:
  virtual ~StationView() = default;

  // The receiver is active (carrier, or VOX), also while timed out.
  virtual void ShowReceiver(bool /*active*/) {}
  // The PTT line is on.
  virtual void ShowTransmitter(bool /*keyed*/) {}
  // Each receiver block: its peak (0..32768) and the receiver AGC's gain
  // position (0..100).
  virtual void ShowReceiverMeter(int /*peak*/, int /*agc_percent*/) {}
  // Each transmit mix pass, as the mixer reports it (WM_TX_METER).
  virtual void ShowTransmitterMeter(int /*peak*/, int /*agc_percent*/) {}
  // The time of the last key-up and of the last identification.
  virtual void ShowLastKeyUp(std::string_view /*text*/) {}
  virtual void ShowLastId(std::string_view /*text*/) {}
  // "Repeater", "Simplex Repeater", "Simplex Autopatch" or "Announcement
  // Machine".
  virtual void ShowMode(std::string_view /*text*/) {}
  // An output channel (0..5) holds the transmitter, or no longer does.
  virtual void ShowChannelBusy(int /*channel*/, bool /*busy*/) {}
  // The activity text of the announcement runner.
  virtual void ShowActivity(std::string_view /*text*/) {}
  // The two lines of the status panel shared by the next event ("Next
  // Event: NAME", its run time) and the announcement playing ("Now Playing:
  // NAME" or "Failed: NAME", its source file); the latest writer wins.
  virtual void ShowEventLines(std::string_view /*line1*/,
                              std::string_view /*line2*/) {}
};

}  // namespace bw
