#include "link/ConfigurePorts.h"

namespace bw {

namespace {

// A port refused because it is the system console gets an error entry
// naming the port and its device; true when that was the reason.
bool LogIfConsole(const ControlLinePort& port, int number, ActivityLog& log) {
  const Status& why = port.OpenError();
  if (why.Key() != "kPortIsConsole") return false;
  log.LogError("kPortIsConsole", PortName(number), why.Insert(2));
  return true;
}

}  // namespace

void ConfigurePorts(const LinkSettings& settings, ControlLinePort& transmitter,
                    ControlLinePort& receiver, MessageLoop& window,
                    ActivityLog& log, PortMessageSink& messages) {
  transmitter.Close();
  receiver.Close();
  transmitter.port_paths = settings.port_paths;
  receiver.port_paths = settings.port_paths;
  if (settings.TXControl >= 1) {
    transmitter.keying_pins = settings.TXControlPin;
    transmitter.heartbeat_pins = settings.TXHeartbeatPin;
    if (transmitter.Open(settings.TXControl)) {
      log.LogInfo("kTransmitterControlConfigured");
      if (settings.RXControl == settings.TXControl) {
        log.LogInfo("kReceiverControlStarted");
        transmitter.StartMonitor(window);  // one port keys and hears
      }
    } else if (!LogIfConsole(transmitter, settings.TXControl, log)) {
      messages.ShowMessage(Status::Failure("kCannotOpenTransmitterPort",
                                           PortName(settings.TXControl)));
    }
  }
  if (settings.RXControl >= 1 && settings.RXControl != settings.TXControl) {
    if (!receiver.Open(settings.RXControl)) {
      if (!LogIfConsole(receiver, settings.RXControl, log)) {
        messages.ShowMessage(Status::Failure("kCannotOpenReceiverPort",
                                             PortName(settings.RXControl)));
      }
      return;
    }
    log.LogInfo("kReceiverControlStarted");
    receiver.StartMonitor(window);
  }
}

}  // namespace bw
