#include "controller/ControllerStationControls.h"

#include "controller/ControllerTimers.h"
#include "controller/RepeaterController.h"
#include "controller/StationView.h"
#include "platform/MessageLoop.h"

namespace bw {

ControllerStationControls::ControllerStationControls(
    MessageLoop& loop, RepeaterController& controller, StationView* view)
    : loop_(loop), controller_(controller), view_(view) {}

void ControllerStationControls::SetChannelBusy(int channel, bool busy) {
  controller_.SetChannelBusy(channel, busy);
}

void ControllerStationControls::UpdateTransmitter() {
  controller_.UpdateTransmitter();
}

void ControllerStationControls::SendID(bool force, bool allow_voice) {
  controller_.SendID(force, allow_voice);
}

void ControllerStationControls::SendCW(const std::string& text) {
  controller_.SendCW(text);
}

bool ControllerStationControls::PlaySignal(const std::string& name) {
  return controller_.PlaySignal(name);
}

void ControllerStationControls::SetTransmitterEnabled(bool on) {
  controller_.SetTransmitterEnabled(on);
}

bool ControllerStationControls::IsRecorderBusy() const {
  return controller_.State().recorder_busy;
}

void ControllerStationControls::SetRecorderBusy(bool busy) {
  controller_.SetRecorderBusy(busy);
}

bool ControllerStationControls::IsKeyed() const {
  return controller_.State().keyed;
}

std::time_t ControllerStationControls::LastIdTime() const {
  return controller_.State().last_id;
}

void ControllerStationControls::NoteActivitySinceId() {
  controller_.NoteActivity();
}

void ControllerStationControls::StopIdTimer() {
  loop_.KillTimer(kIdentificationTimer);
}

void ControllerStationControls::ShowActivity(bool active) {
  if (view_) view_->ShowActivity(active ? "Active" : "Inactive");
}

void ControllerStationControls::ShowEventLines(const std::string& line1,
                                               const std::string& line2) {
  if (view_) view_->ShowEventLines(line1, line2);
}

}  // namespace bw
