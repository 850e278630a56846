// Where the port set-up shows the messages an operator must see at once
// (message boxes with an error icon on the desktop; the headless station
// prints them). A message is a message-table key with its inserts.
// Threads: main thread only.
#pragma once

#include "platform/Status.h"

namespace bw {

class PortMessageSink {
 public:
  virtual ~PortMessageSink() = default;
  virtual void ShowMessage(const Status& message) = 0;
};

}  // namespace bw
