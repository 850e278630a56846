#include "link/ControlModem.h"

#include <string>

namespace bw {

namespace {

// Strips spaces, CR and LF from both ends. For "\r\nERROR\r\n" first is 2 and the last kept index
// 6, so 6 - 2 + 1 = 5 characters remain. Blank text gives an empty view, since substr would throw
// on npos. The result points into the argument and must not outlive it.
std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \r\n") - first + 1);
}

}  // namespace

bool ControlModem::SendCommand(std::string_view command, uint32_t timeout_ms,
                               std::string_view terminator) {
  // The collector is armed before its callback is installed and before anything is written, so a
  // quick answer cannot arrive ahead of it.
  collector_.Begin(std::string(command), std::string(terminator));
  DataCallback data = ExchangeDataCallback(
      [this](std::span<const uint8_t> block) { collector_.Append(block); });
  EventCallback events = ExchangeEventCallback(nullptr);
  bool ok = Write(command) && Write("\r");
  // With a limit of 0 the callbacks go back at once, so a late answer reaches the port's own data
  // callback.
  if (ok && timeout_ms > 0) ok = collector_.Wait(timeout_ms);
  ExchangeDataCallback(std::move(data));
  ExchangeEventCallback(std::move(events));
  return ok && Trimmed(collector_.Response()) != "ERROR";
}

bool ControlModem::Initialize() {
  if (!CanInitialize()) return false;
  ModemInitSequence sequence(type_, limits_);
  for (std::optional<ModemInitSequence::Step> step = sequence.First(); step;) {
    const bool ok =
        SendCommand(step->command, step->timeout_ms, step->terminator);
    step = sequence.Next(ok, Response());
  }
  AdoptInitialization(sequence);
  return sequence.Succeeded();
}

void ControlModem::AdoptInitialization(const ModemInitSequence& sequence) {
  type_ = sequence.Type();
  if (sequence.Identified()) identification_ = sequence.Identification();
  if (sequence.Succeeded()) state_ = kDisconnected;
}

bool ControlModem::Identify() {
  identification_.clear();
  if (SendCommand("ATI3", limits_.command, "OK\r\n"))
    identification_ = Response();
  if (NamesUsRobotics(identification_)) {
    type_ = kTypeUsRobotics;
    return true;
  }
  if (SendCommand("AT+MS=?", limits_.command, "OK\r\n")) {
    type_ = kTypeMsCommand;
    return true;
  }
  if (NamesLucent(identification_)) {
    type_ = kTypeLucent;
    return true;
  }
  type_ = kTypeNone;
  return false;
}

bool ControlModem::StartCommand(std::string_view command,
                                std::string_view terminator,
                                std::function<void()> on_answer) {
  collector_.Begin(std::string(command), std::string(terminator));
  DataCallback collect = [this, fired = false,
                          on_answer = std::move(on_answer)](
                             std::span<const uint8_t> block) mutable {
    collector_.Append(block);
    if (fired || !collector_.IsComplete()) return;
    fired = true;
    if (on_answer) on_answer();
  };
  DataCallback data = ExchangeDataCallback(std::move(collect));
  EventCallback events = ExchangeEventCallback(nullptr);
  if (!command_active_) {  // a second start keeps the port's own callbacks
    saved_data_ = std::move(data);
    saved_events_ = std::move(events);
  }
  command_active_ = true;
  write_ok_ = Write(command) && Write("\r");
  return write_ok_;
}

bool ControlModem::FinishCommand() {
  if (!command_active_) return false;
  command_active_ = false;
  ExchangeDataCallback(std::move(saved_data_));
  ExchangeEventCallback(std::move(saved_events_));
  saved_data_ = nullptr;
  saved_events_ = nullptr;
  return write_ok_ && collector_.IsComplete() &&
         Trimmed(collector_.Response()) != "ERROR";
}

// Names 0 to 5, although state_ itself only takes 0 and 1 in this class. Other numbers, such as 6
// or -1, give "Unknown".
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
