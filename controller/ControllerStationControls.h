// ControllerStationControls: StationControls over the repeater controller
// and the station's view, for the announcement runner and the touch-tone
// commands of the running station.
//
// Threads: main thread only. Lifetime: the loop, the controller and the
// view (when given) are borrowed and must outlive it.
#pragma once

#include "controller/StationControls.h"

namespace bw {

class MessageLoop;
class RepeaterController;
class StationView;

class ControllerStationControls final : public StationControls {
 public:
  // `view` may be null (nothing is shown).
  ControllerStationControls(MessageLoop& loop, RepeaterController& controller,
                            StationView* view);
  // The view that shows the activity and event lines; null for none.
  void SetView(StationView* view) { view_ = view; }

  void SetChannelBusy(int channel, bool busy) override;
  void UpdateTransmitter() override;
  void SendID(bool force, bool allow_voice) override;
  void SendCW(const std::string& text) override;
  bool PlaySignal(const std::string& name) override;
  void SetTransmitterEnabled(bool on) override;
  bool IsRecorderBusy() const override;
  void SetRecorderBusy(bool busy) override;
  bool IsKeyed() const override;
  std::time_t LastIdTime() const override;
  void NoteActivitySinceId() override;
  void StopIdTimer() override;
  void ShowActivity(bool active) override;
  void ShowEventLines(const std::string& line1,
                      const std::string& line2) override;

 private:
  MessageLoop& loop_;
  RepeaterController& controller_;
  StationView* view_;
};

}  // namespace bw
