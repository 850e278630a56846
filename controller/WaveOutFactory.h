// The device numbers of TXAudioDevice, made into wave-output devices: an
// ALSA device of the list, or the simulated radio's transmitter (a WAV
// file) when the station runs without a sound card.
//
// Threads: main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/wave/WaveDeviceList.h"
#include "platform/wave/WaveOutDevice.h"

namespace bw {

class WaveOutFactory {
 public:
  // `simulated_tx_path`: where the simulated transmitter writes its audio.
  WaveOutFactory(std::vector<WaveDeviceInfo> devices,
                 std::string simulated_tx_path)
      : devices_(std::move(devices)),
        simulated_tx_path_(std::move(simulated_tx_path)) {}

  // From now on every device is the simulated radio's transmitter.
  void UseSimulatedRadio() { simulated_ = true; }
  bool UsesSimulatedRadio() const { return simulated_ || devices_.empty(); }
  const std::string& SimulatedTxPath() const { return simulated_tx_path_; }

  // The device for `device_id`; nullptr for a number not in the list.
  std::unique_ptr<WaveOutDevice> Make(int device_id) const;

 private:
  std::vector<WaveDeviceInfo> devices_;
  std::string simulated_tx_path_;
  bool simulated_ = false;
};

}  // namespace bw
