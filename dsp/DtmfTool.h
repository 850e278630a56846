// The "dtmf" command of tarnhollow-tool: prints the keys a DTMF decoder
// hears in a mono sound file, one line per key: the time of the first
// sample of the audio that produced it (a frame, a look; its index divided
// by the rate, in seconds with three decimals), a tab, the key.
//
//   tarnhollow-tool dtmf IN.wav [--decoder 0|1] [--tolerance PCT]
//                               [--twist DB] [--sn DB]
//
// --decoder is the setting DTMFDecoder: 0 the first decoder (frames of 1024
// samples), 1 the second (short looks); without it, the setting's default.
// Thresholds not given keep the station's defaults (2 %, 17 dB, and the
// twist the decoder reads when DTMFTwist is not stored: 4 for the first,
// 10 for the second).
#pragma once

#include <cstdio>
#include <string_view>

namespace bw {

inline constexpr std::string_view kDtmfToolUsage =
    "IN.wav [--decoder 0|1] [--tolerance PCT] [--twist DB] [--sn DB]";

// `argv[0]` is the command's name. Keys go to `out`, errors to `err`.
// Returns 0 on success, 1 for a file that cannot be decoded (unreadable,
// not sound, several channels), 2 for bad arguments.
int RunDtmfTool(int argc, char** argv, std::FILE* out, std::FILE* err);

}  // namespace bw
