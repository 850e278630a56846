#include "link/ControlModem.h"

#include <string>

namespace bw {

namespace {

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \r\n") - first + 1);
}

}  // namespace

bool ControlModem::SendCommand(std::string_view command, uint32_t timeout_ms,
                               std::string_view terminator) {
  collector_.Begin(std::string(command), std::string(terminator));
  DataCallback data = ExchangeDataCallback(
      [this](std::span<const uint8_t> block) { collector_.Append(block); });
  EventCallback events = ExchangeEventCallback(nullptr);
  bool ok = Write(command) && Write("\r");
  if (ok && timeout_ms > 0) ok = collector_.Wait(timeout_ms);
  ExchangeDataCallback(std::move(data));
  ExchangeEventCallback(std::move(events));
  return ok && Trimmed(collector_.Response()) != "ERROR";
}

bool ControlModem::Initialize() {
  if (state_ != kNotInitialized && state_ != kDisconnected) return false;
  (void)SendCommand("ATZ", limits_.reset);
  if (!SendCommand("ATE0", limits_.command)) return false;
  if (type_ == kTypeNone) (void)Identify();
  if (SendCommand("AT&U" + std::to_string(0), limits_.command) &&
      Response() == "OK") {
    (void)SendCommand("AT&N" + std::to_string(0), limits_.command);
  }
  if (SendCommand("ATE0X3V1&D1", limits_.setup) && Response() == "OK") {
    state_ = kDisconnected;
    return true;
  }
  return false;
}

bool ControlModem::Identify() {
  identification_.clear();
  if (SendCommand("ATI3", limits_.command, "OK\r\n"))
    identification_ = Response();
  for (const char* maker : {"U.S. Robotics", "3Com", "Sportster"}) {
    if (identification_.find(maker) != std::string::npos) {
      type_ = kTypeUsRobotics;
      return true;
    }
  }
  if (SendCommand("AT+MS=?", limits_.command, "OK\r\n")) {
    type_ = kTypeMsCommand;
    return true;
  }
  if (identification_.find("LT ") != std::string::npos) {
    type_ = kTypeLucent;
    return true;
  }
  type_ = kTypeNone;
  return false;
}

std::string_view ControlModem::StateName(int state) {
  switch (state) {
    case 0:
      return "Not initialized";
    case 1:
      return "Disconnected";
    case 2:
      return "Connecting";
    case 3:
      return "Connected";
    case 4:
      return "Command Mode";
    case 5:
      return "Disconnecting";
    default:
      return "Unknown";
  }
}

}  // namespace bw
