// ControlLink: the station's remote control, the web control server and
// the control-link modem, set up together by Configure (at start-up, once
// the station runs, and whenever the control-link set-up is confirmed):
//   - `WebServerPort` other than 0: the server takes the credentials and
//     listens there, logging "Control-link Web server started on port %1"
//     or that the port cannot be opened; 0 stops it.
//   - the modem half as ConfigureControlLinkModem says. Each counted burst
//     of `ModemRings` rings toggles the transmitter: the link claims
//     WM_LINK_RING on the loop and calls `transmitter`.
// The password is never written to the log.
//
// Threads: main thread only (the loop's). Lifetime: `loop`, `log` and
// `transmitter` are borrowed and must outlive the link; Close (or the
// destructor) stops the server, the modem's set-up and its reader.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "link/ControlModem.h"
#include "link/HttpControlServer.h"
#include "link/LinkSettings.h"
#include "link/ModemInitializer.h"
#include "link/RingCounter.h"
#include "platform/ActivityLog.h"
#include "platform/MessageLoop.h"

namespace bw {

struct ControlLinkSettings {
  int WebServerPort = 0;    // TCP port of the control page, 0 = none
  std::string WebUsername;  // empty: no authentication
  std::string WebPassword;
  bool hour24 = false;        // "24HourTime"
  bool patch_device = false;  // an autopatch device is configured
  LinkSettings modem;         // ModemPort, ModemRings, the "Ports" paths
};

// What a counted ring burst switches.
class TransmitterSwitch {
 public:
  virtual ~TransmitterSwitch() = default;
  virtual bool TransmitterEnabled() const = 0;
  // Enabling logs "Transmitter enabled"; disabling unkeys and logs
  // "Transmitter disabled" (the controller's own rule).
  virtual void SetTransmitterEnabled(bool enabled) = 0;
};

class ControlLink {
 public:
  ControlLink(MessageLoop& loop, ActivityLog& log,
              TransmitterSwitch& transmitter, HttpLimits limits = {});
  ~ControlLink();
  ControlLink(const ControlLink&) = delete;
  ControlLink& operator=(const ControlLink&) = delete;

  void Configure(const ControlLinkSettings& settings);
  void Close();

  bool WebServerRunning() const { return server_.IsRunning(); }
  uint16_t WebServerPort() const { return server_.Port(); }
  bool ModemListening() const { return modem_listening_; }
  // Rings in the current burst, and all rings heard.
  int RingCount() const { return counter_.RingCount(); }
  int RingsHeard() const { return rings_heard_; }

 private:
  void OnLinkRing();
  void ConfigureWebServer(const ControlLinkSettings& settings);

  MessageLoop& loop_;
  ActivityLog& log_;
  TransmitterSwitch& transmitter_;
  int modem_rings_ = 1;
  bool modem_listening_ = false;
  int rings_heard_ = 0;
  RingCounter counter_;
  // Calls posted from other threads (a blocked address, a modem that went
  // away) hold this weakly and do nothing once the link is gone.
  std::shared_ptr<ControlLink*> self_;
  Registration rings_;
  ControlModem modem_;
  ModemInitializer initializer_{modem_, loop_};  // goes before the modem
  HttpControlServer server_;
};

}  // namespace bw
