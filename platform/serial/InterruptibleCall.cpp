#include "platform/serial/InterruptibleCall.h"

#include <pthread.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>

namespace bw {

namespace {

int WakeSignal() { return SIGRTMIN + 7; }

void IgnoreWake(int) {}

// Whether the signal's handler is still ours: a library may install its
// own after us, and then the signal must never be sent (it would run that
// handler, or end the process with the default action).
bool HandlerIsOurs() {
  struct sigaction now {};
  return ::sigaction(WakeSignal(), nullptr, &now) == 0 &&
         !(now.sa_flags & SA_SIGINFO) && now.sa_handler == IgnoreWake;
}

bool InstallHandler() {
  struct sigaction old {};
  if (::sigaction(WakeSignal(), nullptr, &old) < 0) return false;
  if (old.sa_handler == IgnoreWake) return true;
  if ((old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) return false;
  struct sigaction wake {};
  wake.sa_handler = IgnoreWake;
  sigemptyset(&wake.sa_mask);
  wake.sa_flags = 0;  // no SA_RESTART: the blocked call must return EINTR
  return ::sigaction(WakeSignal(), &wake, nullptr) == 0;
}

// What a requester and the thread in the call share for one Run.
struct Inside {
  pthread_t thread;
  std::mutex mutex;
  std::condition_variable left;
  bool in_call = true;  // guarded by mutex
};

}  // namespace

bool InterruptibleCall::Available() {
  static const bool installed = InstallHandler();
  return installed && HandlerIsOurs();
}

int InterruptibleCall::Run(std::stop_token stop,
                           const std::function<int()>& call) {
  if (!Available()) {  // nobody may be signalled: run it as it is
    if (stop.stop_requested()) {
      errno = EINTR;
      return -1;
    }
    return call();
  }
  sigset_t wake;
  sigemptyset(&wake);
  sigaddset(&wake, WakeSignal());
  pthread_sigmask(SIG_UNBLOCK, &wake, nullptr);

  Inside inside;
  inside.thread = pthread_self();
  int result = -1;
  int error = EINTR;
  {
    // Runs in the requesting thread, or here at once if the stop came
    // first (then there is nobody to wake and the call is skipped).
    std::stop_callback interrupt(stop, [&inside] {
      if (pthread_equal(pthread_self(), inside.thread)) return;
      std::unique_lock lock(inside.mutex);
      // The handler is looked at before every signal; once it is not ours
      // the call is left to end by itself.
      while (inside.in_call && HandlerIsOurs()) {
        pthread_kill(inside.thread, WakeSignal());
        inside.left.wait_for(lock, std::chrono::milliseconds(2));
      }
    });
    if (!stop.stop_requested()) {
      result = call();
      error = result < 0 ? errno : 0;
    }
    {
      std::lock_guard lock(inside.mutex);
      inside.in_call = false;
    }
    inside.left.notify_all();
  }  // waits here for a requester still in the callback
  errno = error;
  return result;
}

}  // namespace bw
