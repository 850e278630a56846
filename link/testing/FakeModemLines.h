// FakeModemLines: modem-control lines for tests, where no serial port with
// real lines exists. The test sets the input lines and sees every output
// write in order; an opener made here hands out one line set per open and
// can refuse ports that are "in use".
// Threads: the test thread and one monitor thread; everything is locked.
// Lifetime: must outlive every port that opened lines through its opener.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/serial/ModemLines.h"

namespace bw {

struct LineWrite {
  OutputLine line;
  bool on;
  bool operator==(const LineWrite&) const = default;
};

// What the test sees and sets; shared by the opener and the lines it made.
class FakeLineState {
 public:
  // The input lines change, and a waiting monitor sees a change.
  void SetStatus(uint32_t status);
  // A change that is over before anyone reads the status (a short pulse).
  void Pulse();
  void RefuseWrites(bool refuse);
  void RefuseStatus(bool refuse);

  // Waits (up to 5 s) until the status has been asked for `count` times
  // in all; true when it was.
  bool WaitForStatusReads(uint64_t count);

  std::vector<LineWrite> Writes() const;
  void ClearWrites();
  // The devices opened so far, in order, and whether one is open now.
  std::vector<std::string> Opened() const;
  bool IsOpen() const;
  // Makes opens of `path` fail, as for a port another program holds.
  void MarkInUse(const std::string& path);

  // The opener to give a ControlLinePort.
  LineOpener Opener();

 private:
  friend class FakeModemLines;
  mutable std::mutex mutex_;
  std::condition_variable_any changed_;
  uint32_t status_ = 0;
  uint64_t changes_ = 0;
  uint64_t status_reads_ = 0;
  bool refuse_writes_ = false;
  bool refuse_status_ = false;
  int open_count_ = 0;
  std::vector<LineWrite> writes_;
  std::vector<std::string> opened_;
  std::set<std::string> in_use_;
};

}  // namespace bw
