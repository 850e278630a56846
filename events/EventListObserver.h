// EventListObserver: what a view of the event list follows to redraw.
// Called on the main thread, after the list has changed; an observer
// only reads the list (EventList::Text, Image, EventAt) and never changes
// it from inside a call.
#pragma once

#include "platform/Status.h"

namespace bw {

class EventListObserver {
 public:
  virtual ~EventListObserver() = default;
  // Every row may have changed, been added or gone: redraw them all.
  virtual void RowsReset() {}
  virtual void RowInserted(int /*row*/) {}
  // A row's texts or image changed.
  virtual void RowChanged(int /*row*/) {}
  // The row is gone; the rows after it moved up by one.
  virtual void RowRemoved(int /*row*/) {}
  // Saving the event file after a change failed (kEventFileCannotSave);
  // the list is unchanged and the next change tries again.
  virtual void EventFileSaveFailed(const Status& /*status*/) {}
  // Saving the event file after a change succeeded.
  virtual void EventFileSaved() {}
};

}  // namespace bw
