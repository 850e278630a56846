// Free ports on the loopback interface for one test's peers. A port found
// here is only probably free by the time a peer binds it (another process
// may take it first), so whoever starts a peer on it checks that the peer
// really holds it (PortOwnedBy) and tries again with new ports if not.
#pragma once

#include <sys/types.h>

namespace bw {

// A UDP port that was free on 127.0.0.1 a moment ago, from the system's
// ephemeral range. With `span` > 1: the first of `span` consecutive free
// ports, even (RTP and its companion ports).
int FreeUdpPort(int span = 1);
// Whether process `pid` holds a UDP (or, with `tcp`, a listening TCP)
// socket bound to `port`.
bool PortOwnedBy(pid_t pid, int port, bool tcp = false);

}  // namespace bw
