// StationLink: how the web control server reaches the station. The server
// thread calls it; an implementation carries each call to the main thread
// and waits there (LoopStationLink), or answers directly in tests.
//
// Threads: any thread, several at once. Every call returns false when the
// station no longer answers (the server is stopping); nothing was done
// then.
#pragma once

#include <string>

#include "link/RemoteCommand.h"
#include "link/StationStatus.h"

namespace bw {

class StationLink {
 public:
  virtual ~StationLink() = default;
  // Fills `status` with the station's state as it is now.
  virtual bool QueryStatus(StationStatus& status) = 0;
  // Runs one remote command: `value` for codes 100 to 103, `text` for 105
  // and 107, neither for 106.
  virtual bool RemoteCommand(RemoteCommandCode code, int value,
                             const std::string& text) = 0;
};

}  // namespace bw
