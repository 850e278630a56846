#include "controller/WaveInFactory.h"

#include "platform/wave/AlsaWaveIn.h"
#include "platform/wave/FileWaveIn.h"
#include "platform/wave/NullWaveIn.h"

namespace bw {

std::unique_ptr<WaveInDevice> WaveInFactory::Make(int device_id) const {
  if (UsesSimulatedRadio()) {
    if (simulated_rx_path_.empty()) return std::make_unique<NullWaveIn>();
    return std::make_unique<FileWaveIn>(simulated_rx_path_);
  }
  if (device_id < 0 || device_id >= static_cast<int>(devices_.size()))
    return nullptr;
  return std::make_unique<AlsaWaveIn>(devices_[device_id].pcm);
}

}  // namespace bw
