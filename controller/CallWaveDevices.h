// The telephone call's audio as two numbered devices of the station's wave
// factories: what TelephoneLine::GetWaveIDs gives (kCallWaveInDevice,
// kCallWaveOutDevice) opens CallWaveIn and CallWaveOut on the line's
// current call, so the patch controller opens capture 1 and the telephone
// mixer on them like on any sound card.
//
// Threads: main thread. Lifetime: `line` must outlive both factories.
#pragma once

#include "controller/WaveDeviceFactory.h"

namespace bw {

class TelephoneLine;

void AddCallWaveDevices(TelephoneLine& line, WaveInFactory& capture,
                        WaveOutFactory& playback);

}  // namespace bw
