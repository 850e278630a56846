// ControlModem: an AT-command data modem on a SerialPort, used by the
// control link only to hear the telephone ring. It initialises the modem
// and listens; it never dials, answers or goes on line.
//
// Threads: SendCommand, Initialize and Identify block the calling thread
// for up to a command's time limit while the port's reader thread collects
// the answer; the running station uses ModemInitializer instead, which
// never blocks the main thread. StartCommand and FinishCommand run on the
// thread that owns the port (the main thread).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "link/ModemInitSequence.h"
#include "link/ResponseCollector.h"
#include "link/SerialPort.h"

namespace bw {

class ControlModem : public SerialPort {
 public:
  enum State { kNotInitialized = 0, kDisconnected = 1 };

  // Modem types Identify recognises (ModemType).
  enum Type {
    kTypeNone = kModemTypeNone,
    kTypeUsRobotics = kModemTypeUsRobotics,
    kTypeMsCommand = kModemTypeMsCommand,
    kTypeLucent = kModemTypeLucent
  };

  using TimeLimits = ModemTimeLimits;

  ControlModem() = default;
  explicit ControlModem(TimeLimits limits) : limits_(limits) {}
  // Closes the port before the collector goes.
  ~ControlModem() override { Close(); }

  // Sends `command` and a CR, then waits up to `timeout_ms` (0: not at
  // all) for the answer, which ends with `terminator`. The port's own
  // callbacks are set aside meanwhile and put back afterwards. False when
  // a write failed, the time ran out, or the answer is "ERROR".
  bool SendCommand(std::string_view command, uint32_t timeout_ms,
                   std::string_view terminator = "\r\n");
  // Resets the modem and sets it up to report rings in words: "ATZ",
  // "ATE0", the identification while the type is unknown, "AT&U0" (and
  // "AT&N0" if that was answered "OK"), "ATE0X3V1&D1". True, and state
  // Disconnected, when the last one is answered exactly "OK". Only from
  // Not initialized or Disconnected.
  bool Initialize();
  // "ATI3", then "AT+MS=?" if needed; true when a type was recognised.
  bool Identify();

  // One command without waiting: the answer is collected as SendCommand
  // collects it, and `on_answer` runs on the reader thread once it is
  // complete. The port's own callbacks stay set aside until FinishCommand.
  // False when a write failed.
  bool StartCommand(std::string_view command, std::string_view terminator,
                    std::function<void()> on_answer);
  // Puts the port's callbacks back. True when the writes went out and the
  // answer is complete and not "ERROR".
  bool FinishCommand();
  // Whether Initialize may run now (state Not initialized or Disconnected).
  bool CanInitialize() const {
    return state_ == kNotInitialized || state_ == kDisconnected;
  }
  // Takes over what a finished sequence found: its type, its
  // identification if it asked, and state Disconnected if it succeeded.
  void AdoptInitialization(const ModemInitSequence& sequence);

  // The name of the state: "Not initialized", "Disconnected", ...
  std::string_view StateName() const { return StateName(state_); }
  static std::string_view StateName(int state);
  int ModemState() const { return state_; }
  const TimeLimits& Limits() const { return limits_; }
  int ModemType() const { return type_; }
  const std::string& Identification() const { return identification_; }
  // The answer to the last command.
  std::string Response() const { return collector_.Response(); }

 private:
  TimeLimits limits_;
  ResponseCollector collector_;
  int state_ = kNotInitialized;
  int type_ = kTypeNone;
  std::string identification_;
  // Set aside by StartCommand; main thread only.
  DataCallback saved_data_;
  EventCallback saved_events_;
  bool command_active_ = false;
  bool write_ok_ = false;
};

}  // namespace bw
