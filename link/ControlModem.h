// ControlModem: an AT-command data modem on a SerialPort, used by the
// control link only to hear the telephone ring. It initialises the modem
// and listens; it never dials, answers or goes on line.
//
// Threads: SendCommand, Initialize and Identify block the calling thread
// (the main thread) for up to a command's time limit while the port's
// reader thread collects the answer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "link/ResponseCollector.h"
#include "link/SerialPort.h"

namespace bw {

class ControlModem : public SerialPort {
 public:
  enum State { kNotInitialized = 0, kDisconnected = 1 };

  // Modem types Identify recognises.
  enum Type {
    kTypeNone = 0,
    kTypeUsRobotics = 1,
    kTypeMsCommand = 2,
    kTypeLucent = 3
  };

  // How long Initialize and Identify wait for each answer, in ms.
  struct TimeLimits {
    uint32_t reset = 2000;    // "ATZ"
    uint32_t command = 3000;  // "ATE0", "ATI3", "AT+MS=?", "AT&U0", "AT&N0"
    uint32_t setup = 10000;   // "ATE0X3V1&D1"
  };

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

  // The name of the state: "Not initialized", "Disconnected", ...
  std::string_view StateName() const { return StateName(state_); }
  static std::string_view StateName(int state);
  int ModemState() const { return state_; }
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
};

}  // namespace bw
