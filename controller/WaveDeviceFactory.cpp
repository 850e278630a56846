#include "controller/WaveDeviceFactory.h"

#include "platform/wave/AlsaWaveIn.h"
#include "platform/wave/AlsaWaveOut.h"
#include "platform/wave/FileWaveIn.h"
#include "platform/wave/NullWaveIn.h"

namespace bw {

WaveInFactory AlsaReceivers(std::vector<WaveDeviceInfo> devices,
                            std::string simulated_rx_path) {
  auto simulated = [path =
                        simulated_rx_path]() -> std::unique_ptr<WaveInDevice> {
    if (path.empty()) return std::make_unique<NullWaveIn>();
    return std::make_unique<FileWaveIn>(path);
  };
  return WaveInFactory(
      std::move(devices),
      [](const WaveDeviceInfo& d) {
        return std::make_unique<AlsaWaveIn>(d.pcm);
      },
      std::move(simulated), std::move(simulated_rx_path));
}

WaveOutFactory AlsaTransmitters(std::vector<WaveDeviceInfo> devices,
                                WaveOutFactory::SimulatedMaker simulated,
                                std::string simulated_tx_path) {
  return WaveOutFactory(
      std::move(devices),
      [](const WaveDeviceInfo& d) {
        return std::make_unique<AlsaWaveOut>(d.pcm);
      },
      std::move(simulated), std::move(simulated_tx_path));
}

}  // namespace bw
