#include "audio/CanOpenDuplex.h"

namespace bw {

bool CanOpenDuplex(SoundDeviceTester& tester, int input_device,
                   int output_device, const std::vector<WaveDeviceInfo>& inputs,
                   const std::vector<WaveDeviceInfo>& outputs,
                   const WaveFormat* format, int sample_rate) {
  if (input_device < 0 || input_device >= static_cast<int>(inputs.size()) ||
      output_device < 0 || output_device >= static_cast<int>(outputs.size())) {
    return false;
  }
  const WaveFormat block = WaveFormat::Pcm(static_cast<uint32_t>(sample_rate));
  return tester.TryOpenBoth(inputs[static_cast<size_t>(input_device)].pcm,
                            outputs[static_cast<size_t>(output_device)].pcm,
                            format ? *format : block);
}

}  // namespace bw
