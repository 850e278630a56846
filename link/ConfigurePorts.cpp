#include "link/ConfigurePorts.h"

namespace bw {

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
    } else {
      messages.ShowMessage(Status::Failure("kCannotOpenTransmitterPort",
                                           PortName(settings.TXControl)));
    }
  }
  if (settings.RXControl >= 1 && settings.RXControl != settings.TXControl) {
    if (!receiver.Open(settings.RXControl)) {
      messages.ShowMessage(Status::Failure("kCannotOpenReceiverPort",
                                           PortName(settings.RXControl)));
      return;
    }
    log.LogInfo("kReceiverControlStarted");
    receiver.StartMonitor(window);
  }
}

}  // namespace bw
