#include "link/ControlLink.h"

#include "link/ConfigureControlLinkModem.h"
#include "platform/MessageIds.h"

namespace bw {

ControlLink::ControlLink(MessageLoop& loop, ActivityLog& log,
                         TransmitterSwitch& transmitter, HttpLimits limits)
    : loop_(loop),
      log_(log),
      transmitter_(transmitter),
      self_(std::make_shared<ControlLink*>(this)),
      server_(loop, limits) {
  rings_ = loop_.On(WM_LINK_RING, [this](const Message&) { OnLinkRing(); });
  std::weak_ptr<ControlLink*> self = self_;
  MessageLoop* posts = &loop_;
  server_.SetBlockedReport([self, posts](const std::string& address) {
    posts->PostCall([self, address] {
      if (const auto alive = self.lock())
        (*alive)->log_.LogWarning("kWebLoginBlocked", address);
    });
  });
}

ControlLink::~ControlLink() {
  Close();
  self_.reset();
}

void ControlLink::Configure(const ControlLinkSettings& settings) {
  ConfigureWebServer(settings);
  modem_rings_ = settings.modem.ModemRings;
  modem_listening_ = false;
  std::weak_ptr<ControlLink*> self = self_;
  ConfigureControlLinkModem(
      settings.modem, modem_, initializer_, loop_, log_, [this, self](bool ok) {
        modem_listening_ = ok;
        if (!ok) return;
        const std::string name = modem_.Name();
        MessageLoop* posts = &loop_;
        modem_.SetHangUpCallback([self, posts, name] {
          posts->PostCall([self, name] {
            if (const auto alive = self.lock()) {
              (*alive)->modem_listening_ = false;
              (*alive)->log_.LogError("kModemHungUp", name);
            }
          });
        });
      });
}

void ControlLink::ConfigureWebServer(const ControlLinkSettings& settings) {
  if (settings.WebServerPort == 0) {
    server_.Stop();
    return;
  }
  const std::string port = std::to_string(settings.WebServerPort);
  server_.SetCredentials(settings.WebUsername, settings.WebPassword);
  server_.SetPageSettings(settings.hour24, settings.patch_device);
  if (settings.WebServerPort < 1 || settings.WebServerPort > 65535 ||
      !server_.Start(static_cast<uint16_t>(settings.WebServerPort))) {
    log_.LogError("kWebServerCannotOpen", port);
    return;
  }
  log_.LogInfo("kWebServerStarted", port);
}

void ControlLink::Close() {
  server_.Stop();
  initializer_.Cancel();
  modem_.Close();
  modem_listening_ = false;
}

void ControlLink::OnLinkRing() {
  ++rings_heard_;
  if (!counter_.OnLinkRing(loop_.Tick(), modem_rings_, log_)) return;
  transmitter_.SetTransmitterEnabled(!transmitter_.TransmitterEnabled());
}

}  // namespace bw
