// The codes of WM_PATCH_LINE_EVENT (wparam; lparam as noted), and the
// failure codes that TelephoneLine::LastResult gives for requests it
// refuses itself. A SIP failure travels as its status (486, 404, ...).
#pragma once

#include <cstdint>

namespace bw {

enum LineEventCode : uintptr_t {
  kLineRequestFailed = 0,  // a call or answer failed; lparam = SIP status
  kLineConnected = 1,      // the current call is answered; lparam 0
  kLineRinging = 2,        // the line rings (at once, then every 6 s)
  kLineDigit = 3,          // lparam = the digit's character
  kLineCallEnded = 4,      // the far end hung up, or the call was lost
};

// LastResult values besides 0 (success). Negative, as the log shows them
// in hexadecimal.
inline constexpr int32_t kLineErrorBadDevice = -2;    // no such account
inline constexpr int32_t kLineErrorNotOpen = -3;      // no line open
inline constexpr int32_t kLineErrorNoCall = -4;       // no call to answer
inline constexpr int32_t kLineErrorBadAddress = -5;   // nothing to dial
inline constexpr int32_t kLineErrorStackFailed = -6;  // SIP could not start

// A request that failed because the SIP stack never started: the status
// a proxy gives when it cannot serve (Service Unavailable).
inline constexpr int kSipStackUnavailable = 503;

// Device numbers of the wave layer for the current call's audio: what
// GetWaveIDs gives, and what the wave factories make into CallWaveIn and
// CallWaveOut. Far above any sound card's number.
inline constexpr int kCallWaveInDevice = 0x5100;
inline constexpr int kCallWaveOutDevice = 0x5101;

}  // namespace bw
