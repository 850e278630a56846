// WaveOutDevice: one audio output with a fixed queue of buffers.
//
// Each buffer written is played in order and then returned: the device
// posts MM_WOM_DONE (wparam 0, lparam = the buffer's user value) to the
// loop given to Open, in the order the buffers were written. Reset returns
// every buffer not yet played at once, still in order.
//
// Threads: all methods on the loop's (main) thread.
// Lifetime: the loop passed to Open must outlive the device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/Status.h"
#include "platform/wave/WaveFormat.h"

namespace bw {

class MessageLoop;

class WaveOutDevice {
 public:
  virtual ~WaveOutDevice() = default;

  // Opens the device for `format`. With `allow_mapping` a device that
  // cannot run the format's rate opens at the nearest rate it can; the
  // caller reads the result from Format() and converts. Fails with a
  // message key and the system's error text as %1.
  virtual Status Open(const WaveFormat& format, bool allow_mapping,
                      MessageLoop& loop) = 0;
  // The format the device actually runs (valid after a successful Open).
  virtual WaveFormat Format() const = 0;
  // Queues a copy of `data` (whole sample frames). Fails when not open.
  virtual Status Write(std::span<const std::byte> data, intptr_t user) = 0;
  // Returns every queued buffer at once, in order; the device stays open.
  virtual void Reset() = 0;
  // Returns what is still queued (as Reset does) and closes. Harmless
  // when already closed.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
};

}  // namespace bw
