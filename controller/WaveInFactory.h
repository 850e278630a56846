// The device numbers of RXAudioDevice, made into capture devices: an ALSA
// device of the list, or the simulated radio's receiver, which plays a
// recording into capture (then silence), or only silence when it has none.
//
// Threads: main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/wave/WaveDeviceList.h"
#include "platform/wave/WaveInDevice.h"

namespace bw {

class WaveInFactory {
 public:
  // `simulated_rx_path`: the recording the simulated receiver plays ("" for
  // silence).
  WaveInFactory(std::vector<WaveDeviceInfo> devices,
                std::string simulated_rx_path)
      : devices_(std::move(devices)),
        simulated_rx_path_(std::move(simulated_rx_path)) {}

  void UseSimulatedRadio() { simulated_ = true; }
  bool UsesSimulatedRadio() const { return simulated_ || devices_.empty(); }
  const std::string& SimulatedRxPath() const { return simulated_rx_path_; }

  // The device for `device_id`; nullptr for a number not in the list.
  std::unique_ptr<WaveInDevice> Make(int device_id) const;

 private:
  std::vector<WaveDeviceInfo> devices_;
  std::string simulated_rx_path_;
  bool simulated_ = false;
};

}  // namespace bw
