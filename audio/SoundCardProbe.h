// SoundCardProbe: whether one sound device can serve the station (16-bit
// playback and recording, full duplex, not in use by another program,
// peak meters), and a readable report of it and of every mixer.
//
// The device is one of the output list (the numbers TXAudioDevice counts
// in; -1 is the system's default, number 0); its input is the capture
// device of the same ALSA name, or the input of the same number when no
// capture device has that name.
//
// The format sentences name 11025 Hz, the sound card's classic format: the
// support flags say whether the device runs 16-bit mono at 11025 Hz
// through the wave services (which convert from the card's own rate). The
// open tests use the station's SampleRate. ALSA has no peak-meter
// controls, so the peak-meter flags are 1 only for a mixer that shows one
// on the device's own card, which ALSA's never do: the station meters its
// audio itself.
//
// Threads: one at a time. Lifetime: `tester` and `mixer` are borrowed;
// `mixer` may be null (no mixer report).
#pragma once

#include <string>
#include <vector>

#include "audio/SoundDeviceTester.h"
#include "platform/mixer/HardwareMixer.h"
#include "platform/wave/WaveDeviceList.h"

namespace bw {

class SoundCardProbe {
 public:
  SoundCardProbe(SoundDeviceTester& tester, HardwareMixer* mixer,
                 std::vector<WaveDeviceInfo> outputs,
                 std::vector<WaveDeviceInfo> inputs, int sample_rate);

  // Fills every field for device `index`; always 1.
  int Probe(int index);
  // The same for capture device `index` (the numbers RXAudioDevice counts
  // in) and the output device of the same name, else of the same number.
  int ProbeInput(int index);
  // The device report, "\r\n" line breaks.
  std::string Summary() const;

  bool input_supported = false, output_supported = false;
  bool input_busy = false, output_busy = false;
  bool full_duplex = false;
  bool input_peak_meter = false, output_peak_meter = false;
  std::string output_name;
  int output_version = 0;
  std::string input_name;
  int input_version = 0;
  std::string mixer_report;

 private:
  // The device pair: the entry of `list` numbered `index`, and the entry
  // of `other` with its name, else with its number.
  struct Pair {
    WaveDeviceInfo output, input;
  };
  static Pair Choose(int index, const std::vector<WaveDeviceInfo>& list,
                     const std::vector<WaveDeviceInfo>& other);
  int ProbePair(const Pair& pair);
  void ProbePeakMeters(const std::string& pcm);

  SoundDeviceTester& tester_;
  HardwareMixer* mixer_;
  std::vector<WaveDeviceInfo> outputs_, inputs_;
  int sample_rate_;
};

}  // namespace bw
