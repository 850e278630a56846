// The station's links beyond its radio, as the settings describe them: the
// control lines, the control link (web page and ring-counting modem) and
// the telephone line; and what the start-up step does with them.
// Threads: main thread.
#pragma once

#include "controller/RepeaterController.h"
#include "controller/StationSettings.h"
#include "link/ControlLink.h"
#include "link/LinkSettings.h"

namespace bw {

class ActivityLog;
class TelephoneLine;

// The control lines' and the modem's settings, as plain values.
LinkSettings LinkSettingsOf(const StationSettings& s);

// The web page's and the control-link modem's settings.
ControlLinkSettings ControlLinkSettingsOf(const StationSettings& s);

// What a counted ring burst switches: the controller's transmitter.
// Lifetime: `controller` must outlive it.
class ControllerTransmitterSwitch final : public TransmitterSwitch {
 public:
  explicit ControllerTransmitterSwitch(RepeaterController& controller)
      : controller_(controller) {}
  bool TransmitterEnabled() const override {
    return controller_.State().transmitter_enabled;
  }
  void SetTransmitterEnabled(bool enabled) override {
    controller_.SetTransmitterEnabled(enabled);
  }

 private:
  RepeaterController& controller_;
};

// The start-up step's autopatch device: with APDeviceID -1 nothing;
// otherwise opens that account of `line` (its events go to the loop) and
// logs "Autopatch device initialized", or "Cannot initialize autopatch
// device (%1)" with the line's last result in hexadecimal.
void OpenAutopatchDevice(TelephoneLine& line, int device_id, ActivityLog& log);

}  // namespace bw
