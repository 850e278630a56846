// WaveInDevice: one audio input that records into a queue of buffers.
//
// The owner hands the device empty buffers with AddBuffer; once started,
// the device fills them in the order they were added and returns each one
// when it is full. A returned buffer waits inside the device; the device
// then posts MM_WIM_DATA (wparam 0, lparam = the buffer's user value) to
// the loop given to Open. The owner, handling that message on the main
// thread, takes the buffer back with TakeReturned: the oldest returned
// buffer, with the bytes recorded into it. So the audio travels with the
// buffer itself, the message only says that one is ready, and buffers
// circulate without being copied or reallocated. Reset returns every
// buffer at once, still in order: the one being filled with what it holds
// so far, the others empty (recorded 0), one MM_WIM_DATA each.
//
// A message that finds nothing to take (the device was closed and
// reopened meanwhile) is simply ignored by the owner.
//
// Threads: all methods on the loop's (main) thread. Implementations may
// fill buffers on a thread of their own; TakeReturned then hands over a
// buffer whose bytes that thread has finished writing.
// Lifetime: the loop passed to Open must outlive the device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Status.h"
#include "platform/wave/WaveFormat.h"

namespace bw {

class MessageLoop;

// One capture buffer: the device records into data[0 .. recorded), whole
// sample frames only, up to data.size() bytes.
struct WaveInBuffer {
  std::vector<std::byte> data;
  int recorded = 0;
  intptr_t user = 0;
};

class WaveInDevice {
 public:
  virtual ~WaveInDevice() = default;

  // Opens the device for `format` (stopped: nothing is recorded before
  // Start). With `allow_mapping` a device that cannot record the format's
  // rate opens at a rate it can; Format() says which, and the owner
  // converts. Fails with a message key and its inserts.
  virtual Status Open(const WaveFormat& format, bool allow_mapping,
                      MessageLoop& loop) = 0;
  // The format the device actually records (valid after a successful Open).
  virtual WaveFormat Format() const = 0;
  // Queues `buffer` (its data sized to the capacity wanted, its user value
  // set) for recording; `recorded` is ignored. Fails when not open, and
  // then leaves `buffer` with the caller.
  virtual Status AddBuffer(WaveInBuffer&& buffer) = 0;
  // Starts (or resumes) recording into the queued buffers.
  virtual Status Start() = 0;
  // Stops recording and returns every queued buffer at once, in order (see
  // above). The device stays open; Start resumes.
  virtual void Reset() = 0;
  // Returns what is still queued (as Reset does) and closes. Returned
  // buffers stay available to TakeReturned until the next Open. Harmless
  // when already closed.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // Moves the oldest returned buffer into `out`; false when none waits.
  virtual bool TakeReturned(WaveInBuffer& out) = 0;
};

}  // namespace bw
