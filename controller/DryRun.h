// DryRun: a whole station in virtual time, on the simulated radio: the
// same StationApp and controller as the running station, started and
// closed in the same steps, against a recording of the receiver, for as
// long as asked. Nothing of the user's is read or written besides the
// files named here, and no sound card or serial port is opened.
//
// The receiver plays the recording (any file the players read; the
// station converts it to SampleRate as it does a card's audio), then
// silence. With a carrier script, the receiver's control line follows it
// when the settings select one (RXControl != 0).
//
// Written into the output folder, all at the end (a failed run leaves
// nothing there):
//   transmitter.wav  16-bit mono at SampleRate, one sample per sample of
//                    station time from 0, silence while unkeyed
//   ptt.txt          "SECONDS\tkey" / "SECONDS\tunkey", one line a change
//   log.txt          "SECONDS\tseverity\ttext", one line a log entry
//   settings.conf    the settings as the station would save them at its end
//   Events.dat       likewise the event file (when one was given)
//
// Threads: the caller's; the station's source threads run beside it.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "link/CarrierScript.h"
#include "platform/Status.h"

namespace bw {

struct DryRunOptions {
  std::string receiver_path;  // the receiver's recording
  std::string settings_path;  // a settings file in the station's format
  std::string events_path;    // an event file, or ""
  bool has_carrier = false;
  std::vector<CarrierChange> carrier;
  std::time_t start_clock = 0;  // the wall clock at station time 0
  int64_t seconds = -1;         // < 0: the recording's length plus 60 s
  std::string out_dir;
  std::string program_folder;  // where the station's "Sounds" are
};

struct DryRunSummary {
  int64_t seconds = 0;  // station time run
  int key_ups = 0;
  std::vector<std::string> warnings;  // for the terminal: texts, not logged
};

// Runs the station as `options` says. Failures (nothing is left in out_dir):
// a recording that cannot be read (kCannotReadSoundFile), a settings file
// that cannot be read or is damaged (kSettingsCannotRead, kSettingsDamaged),
// an event file that cannot be read or is damaged (kEventFileCannotOpen,
// kEventFileDamaged), an output folder that cannot be written
// (kCannotWriteFile, kCannotCreateFolder).
Status RunDryRun(const DryRunOptions& options,
                 DryRunSummary* summary = nullptr);

}  // namespace bw
