// SoundDeviceTester: the open tests of the sound-card probe, on the wave
// services: whether a device opens for a format (and is closed again at
// once), whether another program holds it, and whether input and output
// open together.
//
// AlsaSoundDeviceTester is the real one; tests give the probe tables.
// Threads: one at a time.
#pragma once

#include <string>

#include "platform/wave/WaveDeviceList.h"
#include "platform/wave/WaveFormat.h"

namespace bw {

enum class DeviceOpen {
  kOpened,  // it opened in the format (with rate mapping) and was closed
  kBusy,    // another program has it open
  kFailed,  // no such device, or it cannot run the format
};

class SoundDeviceTester {
 public:
  virtual ~SoundDeviceTester() = default;
  virtual DeviceOpen TryOpen(const std::string& pcm, WaveDirection direction,
                             const WaveFormat& format) = 0;
  // Both at the same time, then both closed.
  virtual bool TryOpenBoth(const std::string& input_pcm,
                           const std::string& output_pcm,
                           const WaveFormat& format) = 0;
  // The driver's version, major in the high byte and minor in the low.
  virtual int DriverVersion() = 0;
};

}  // namespace bw
