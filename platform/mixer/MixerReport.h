// MixerReport: the readable listing of every sound card's mixer with its
// lines and controls, as the sound-card information shows it:
//
//   Number of mixer devices: 1
//
//    Mixer: USB Audio Device
//
//     Component: Speaker
//       Type=Dest/Speakers
//       Controls:
//      Component: Speaker
//        Type=Src/Wave Out, Channels=2
//        Controls:
//         Volume: Type=Volume Fader
//   ...
// with "\r\n" line breaks. A card whose mixer cannot be read is counted
// but not listed.
#pragma once

#include <string>

#include "platform/mixer/HardwareMixer.h"

namespace bw {

std::string MixerReport(HardwareMixer& mixer);

}  // namespace bw
