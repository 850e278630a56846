#include "controller/CallWaveDevices.h"

#include "platform/telephony/CallWaveIn.h"
#include "platform/telephony/CallWaveOut.h"
#include "platform/telephony/LineEvent.h"
#include "platform/telephony/TelephoneLine.h"

namespace bw {

void AddCallWaveDevices(TelephoneLine& line, WaveInFactory& capture,
                        WaveOutFactory& playback) {
  capture.AddNumberedDevice(kCallWaveInDevice, [&line] {
    return std::make_unique<CallWaveIn>(line.Audio());
  });
  playback.AddNumberedDevice(kCallWaveOutDevice, [&line] {
    return std::make_unique<CallWaveOut>(line.Audio());
  });
}

}  // namespace bw
