// InterruptibleCall: runs a blocking system call that neither poll() nor
// closing the descriptor can end (TIOCMIWAIT waits for a line change and
// for nothing else) so that a stop request still ends it promptly.
//
// How: the thread that requests the stop sends the blocked thread a signal
// whose handler does nothing and is installed without SA_RESTART, so the
// call returns EINTR. A signal that lands just before the call is entered
// would be lost, so the requester repeats it every 2 ms until the thread
// has left the call; request_stop() therefore returns only once the call
// is over (normally within microseconds). The signal is SIGRTMIN + 7,
// delivered to that one thread only.
//
// The signal is the process's, so nothing else may use it. None of the
// libraries the programs load uses a real-time signal (Qt, ALSA and
// PulseAudio, espeak-ng, the SIP stack handle SIGCHLD, SIGPIPE, SIGINT and
// the like); our handler is only installed where nobody handles the
// signal yet; and it is looked at again before every signal is sent. Should
// a library take the signal over later, the signal is never sent again
// (it would run that library's handler, or end the process with the
// default action): Available() turns false, callers poll instead, and a
// call already blocked ends only by itself. request_stop() then returns
// at once.
//
// Threads: Run blocks the calling thread; the stop may be requested from
// any other thread. Several threads may each run a call at the same time.
#pragma once

#include <functional>
#include <stop_token>

namespace bw {

class InterruptibleCall {
 public:
  // Whether calls can be interrupted: the handler is ours. False when
  // someone else in the process already handles the signal; callers then
  // have to poll instead.
  static bool Available();

  // Runs `call` on this thread unless `stop` is already requested, and
  // returns what it returned, with its errno. When the stop came first or
  // ended the call: -1 with errno EINTR. (A call may also return EINTR on
  // its own, for another signal; check `stop` to tell.) Without
  // Available(), a stop cannot end a call that has begun.
  static int Run(std::stop_token stop, const std::function<int()>& call);
};

}  // namespace bw
