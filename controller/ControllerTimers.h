// The timer ids of the station's main loop, and who owns each. They keep
// the numbers of the original station, which its operators know from logs.
#pragma once

#include <cstdint>

namespace bw {

inline constexpr uint32_t kIdentificationTimer = 2;  // controller
inline constexpr uint32_t kCourtesyTimer = 3;        // controller, one-shot
inline constexpr uint32_t kSchedulerTimer = 4;       // announcement runner
inline constexpr uint32_t kTickTimer = 5;            // controller, 100 ms
inline constexpr uint32_t kStartupTimer = 6;         // application, once
inline constexpr uint32_t kTimeoutTimer = 7;         // controller, one-shot
inline constexpr uint32_t kPauseTimer = 8;           // announcement runner
inline constexpr uint32_t kSimplexPollTimer = 9;     // controller
inline constexpr uint32_t kDtmfRecordTimer = 11;     // DTMF commands
// 1000 + channel: the 1.2 s hang of each transmit channel (controller).
inline constexpr uint32_t kHangTimerBase = 1000;

inline constexpr uint32_t kTickMs = 100;
inline constexpr uint32_t kSchedulerMs = 5000;
inline constexpr uint32_t kHangMs = 1200;

}  // namespace bw
