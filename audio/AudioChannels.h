// The six channels of an output mixer and the two mixers of the station.
#pragma once

#include <string_view>

namespace bw {

inline constexpr int kRxChannel = 0;     // repeated receiver audio
inline constexpr int kCwChannel = 1;     // CW generator
inline constexpr int kAnncChannel = 2;   // announcements, speech, spoken digits
inline constexpr int kToneChannel = 3;   // courtesy and test tones
inline constexpr int kSigChannel = 4;    // voice identification and signals
inline constexpr int kPatchChannel = 5;  // telephone audio during a patch
inline constexpr int kChannelCount = 6;
// WM_CHANNEL_DONE's channel when the whole mixer shut down.
inline constexpr int kMixerShutDown = 6;

inline constexpr int kTransmitMixer = 0;
inline constexpr int kTelephoneMixer = 1;

// The short names of the status bar.
inline constexpr std::string_view kChannelNames[kChannelCount] = {
    "RX", "CW", "ANNC", "TONE", "SIG", "PATCH"};

}  // namespace bw
