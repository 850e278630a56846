// The number a failed wave-device call shows where the station's messages
// give a code ("Cannot start input audio monitor (32 [0])"). The numbers
// are those sound-card owners know from the wave API's error list.
#pragma once

#include <string_view>

#include "platform/Status.h"

namespace bw {

inline constexpr int kWaveErrorGeneral = 1;        // the device failed
inline constexpr int kWaveErrorBadDeviceId = 2;    // no such device
inline constexpr int kWaveErrorAllocated = 4;      // already open
inline constexpr int kWaveErrorInvalidHandle = 5;  // not open
inline constexpr int kWaveErrorBadFormat = 32;     // format not supported

// 0 for success, else the code of the failure's key (general for keys
// that have none of their own).
inline int WaveErrorCode(const Status& status) {
  if (status.IsOk()) return 0;
  const std::string_view key = status.Key();
  if (key == "kWaveDeviceNotFound") return kWaveErrorBadDeviceId;
  if (key == "kWaveDeviceAlreadyOpen") return kWaveErrorAllocated;
  if (key == "kWaveDeviceNotOpen") return kWaveErrorInvalidHandle;
  if (key == "kWaveFormatNotSupported") return kWaveErrorBadFormat;
  return kWaveErrorGeneral;
}

}  // namespace bw
