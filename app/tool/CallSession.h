// The one call of `tarnhollow-tool call` and `answer`: opens a SIP account
// of the station's settings, places the call (or waits for one and
// answers it), plays a sound file into it once answered, records what the
// far end sends, prints each line event as it comes ("ring",
// "connected", "digit 5", "ended", "failed 486") and hangs up after the
// given seconds or when the far end does.
//
// Exit status: 0 when the call was made and ended, 1 for an unknown
// account, a refused registration, a failed call or unreadable files, 2
// for bad arguments.
#pragma once

namespace bw {

int RunCallSession(bool answering, int argc, char** argv);

}  // namespace bw
