#include "controller/WaveOutFactory.h"

#include "platform/wave/AlsaWaveOut.h"
#include "platform/wave/FileWaveOut.h"

namespace bw {

std::unique_ptr<WaveOutDevice> WaveOutFactory::Make(int device_id) const {
  if (UsesSimulatedRadio())
    return std::make_unique<FileWaveOut>(simulated_tx_path_);
  if (device_id < 0 || device_id >= static_cast<int>(devices_.size()))
    return nullptr;
  return std::make_unique<AlsaWaveOut>(devices_[device_id].pcm);
}

}  // namespace bw
