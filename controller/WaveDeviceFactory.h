// WaveDeviceFactory: the device numbers of a device setting (TXAudioDevice,
// RXAudioDevice, ...) made into wave devices of one direction: a device of
// the numbered list, made by `real`, or the simulated radio's stand-in,
// made by `simulated`, once the station has fallen back to it (or when the
// list is empty, on a machine without sound devices).
//
// One class for every kind of device the station opens: the capture and
// playback of the sound card (AlsaReceivers, AlsaTransmitters) and any
// other device pair (a telephone call's audio) are factories with their
// own makers.
//
// Threads: main thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/wave/WaveDeviceList.h"
#include "platform/wave/WaveInDevice.h"
#include "platform/wave/WaveOutDevice.h"

namespace bw {

template <typename Device>
class WaveDeviceFactory {
 public:
  using RealMaker =
      std::function<std::unique_ptr<Device>(const WaveDeviceInfo& device)>;
  using SimulatedMaker = std::function<std::unique_ptr<Device>()>;

  // `simulated_name` says where the simulated device's audio comes from or
  // goes to (a file, for the log; "" when there is none to name).
  WaveDeviceFactory(std::vector<WaveDeviceInfo> devices, RealMaker real,
                    SimulatedMaker simulated, std::string simulated_name)
      : devices_(std::move(devices)),
        real_(std::move(real)),
        simulated_(std::move(simulated)),
        simulated_name_(std::move(simulated_name)) {}

  // From now on every device made is the simulated one.
  void UseSimulatedRadio() { use_simulated_ = true; }
  bool UsesSimulatedRadio() const { return use_simulated_ || devices_.empty(); }
  const std::string& SimulatedName() const { return simulated_name_; }

  // A device outside the numbered list with a number of its own (the
  // telephone call's audio, kCallWaveInDevice and kCallWaveOutDevice):
  // Make(device_id) gives what `maker` makes, also while the simulated
  // radio stands in for the sound card. Replaces an earlier maker.
  void AddNumberedDevice(int device_id, SimulatedMaker maker) {
    numbered_[device_id] = std::move(maker);
  }

  // The device for `device_id`; nullptr for a number not in the list (or a
  // maker that has none to give).
  std::unique_ptr<Device> Make(int device_id) const {
    if (auto it = numbered_.find(device_id); it != numbered_.end()) {
      return it->second ? it->second() : nullptr;
    }
    if (UsesSimulatedRadio()) return simulated_ ? simulated_() : nullptr;
    if (device_id < 0 || device_id >= static_cast<int>(devices_.size()) ||
        !real_) {
      return nullptr;
    }
    return real_(devices_[static_cast<size_t>(device_id)]);
  }

 private:
  std::vector<WaveDeviceInfo> devices_;
  RealMaker real_;
  SimulatedMaker simulated_;
  std::string simulated_name_;
  bool use_simulated_ = false;
  std::map<int, SimulatedMaker> numbered_;
};

using WaveInFactory = WaveDeviceFactory<WaveInDevice>;
using WaveOutFactory = WaveDeviceFactory<WaveOutDevice>;

// The sound card's capture devices of `devices` (ALSA PCM names); the
// simulated receiver plays `simulated_rx_path` (then silence), or only
// silence for "".
WaveInFactory AlsaReceivers(std::vector<WaveDeviceInfo> devices,
                            std::string simulated_rx_path);
// The same for playback, with a simulated transmitter made by `simulated`
// that writes to `simulated_tx_path`.
WaveOutFactory AlsaTransmitters(std::vector<WaveDeviceInfo> devices,
                                WaveOutFactory::SimulatedMaker simulated,
                                std::string simulated_tx_path);

}  // namespace bw
