// AlsaSoundDeviceTester: the probe's open tests on ALSA PCM devices.
//
// Devices are opened without blocking, so a card that another program
// holds answers at once (EBUSY) instead of waiting for it to be free.
// Rate mapping is allowed, as the station's own devices do (the wave
// services convert from the card's rate). ALSA gives no version per
// driver: DriverVersion is that of the ALSA library (1.2.x gives 1.2).
#pragma once

#include "audio/SoundDeviceTester.h"

namespace bw {

// What an ALSA error from opening or setting up a device means here.
DeviceOpen ClassifyAlsaOpenError(int error);

class AlsaSoundDeviceTester final : public SoundDeviceTester {
 public:
  DeviceOpen TryOpen(const std::string& pcm, WaveDirection direction,
                     const WaveFormat& format) override;
  bool TryOpenBoth(const std::string& input_pcm, const std::string& output_pcm,
                   const WaveFormat& format) override;
  int DriverVersion() override;
};

}  // namespace bw
