// SettleUntil: for tests whose peer runs on a thread the virtual-time loop
// does not count (a serial port's reader, a scripted modem, a socket): lets
// the loop handle what that thread posts, in real time while virtual time
// stands still, until `done` holds or `limit` (generous: it only stops a
// test that would hang) has passed. Returns done().
#pragma once

#include <chrono>
#include <thread>

#include "platform/VirtualTimeLoop.h"

namespace bw {

template <typename Done>
bool SettleUntil(VirtualTimeLoop& loop, Done done,
                 std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    loop.Settle();
    if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace bw
