// The ids of the messages that cross between the station's threads. The
// values are those of the original window messages (WM_APP = 0x8000), kept
// because they document the protocol.
#pragma once

#include <cstdint>

namespace bw {

inline constexpr uint32_t kMsgApp = 0x8000;

inline constexpr uint32_t WM_RX_METER = kMsgApp + 3;  // peak, AGC gain %
inline constexpr uint32_t WM_TX_METER = kMsgApp + 6;  // peak, AGC gain %
inline constexpr uint32_t WM_CHANNEL_DONE =
    kMsgApp + 8;  // channel (6 = shut down), mixer id
inline constexpr uint32_t WM_LINK_RING = kMsgApp + 12;  // none
inline constexpr uint32_t WM_PORT_STATUS =
    kMsgApp + 15;  // port number, modem-status bits
inline constexpr uint32_t WM_AUDIO_PAUSE = kMsgApp + 17;  // 0, mixer id
inline constexpr uint32_t WM_DTMF_DIGIT =
    kMsgApp + 19;  // key character, capture id
inline constexpr uint32_t WM_PATCH_LINE_EVENT =
    kMsgApp + 20;  // event code, value
inline constexpr uint32_t WM_REMOTE_COMMAND =
    kMsgApp + 21;  // command 100-107, argument
inline constexpr uint32_t WM_STATUS_QUERY = kMsgApp + 22;  // StationStatus*

// Messages of the platform layer itself.
inline constexpr uint32_t WM_TIMER = 0x0113;  // timer id
inline constexpr uint32_t MM_WOM_DONE =
    0x03BD;  // device token, buffer user value
inline constexpr uint32_t MM_WIM_DATA =
    0x03C0;  // device token, buffer user value

}  // namespace bw
