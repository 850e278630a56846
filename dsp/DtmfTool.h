// The "dtmf" command of tarnhollow-tool: prints the keys the DTMF decoder
// hears in a mono sound file, one line per key: the time of the first
// sample of the frame that produced it (its index divided by the rate, in
// seconds with three decimals), a tab, the key.
//
//   tarnhollow-tool dtmf IN.wav [--tolerance PCT] [--twist DB] [--sn DB]
//
// Thresholds not given keep the station's defaults (2 %, 4 dB, 17 dB).
#pragma once

#include <cstdio>
#include <string_view>

namespace bw {

inline constexpr std::string_view kDtmfToolUsage =
    "IN.wav [--tolerance PCT] [--twist DB] [--sn DB]";

// `argv[0]` is the command's name. Keys go to `out`, errors to `err`.
// Returns 0 on success, 1 for a file that cannot be decoded (unreadable,
// not sound, several channels), 2 for bad arguments.
int RunDtmfTool(int argc, char** argv, std::FILE* out, std::FILE* err);

}  // namespace bw
