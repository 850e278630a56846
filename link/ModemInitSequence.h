// ModemInitSequence: the commands with which the control-link modem is set
// up, as a sequence that takes the outcome of each command and gives the
// next one. The same steps then run either blocking (ControlModem's
// Initialize) or driven by the message loop (ModemInitializer).
//
// The steps: "ATZ" (its outcome does not matter); "ATE0" (failure ends
// the sequence); while the modem's type is unknown, "ATI3" and, unless the
// identification names a U.S. Robotics modem, "AT+MS=?"; "AT&U0", and
// "AT&N0" only if that was answered exactly "OK"; "ATE0X3V1&D1", which
// must be answered exactly "OK" for the sequence to succeed.
// Threads: one at a time; a plain value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bw {

// How long the modem's answers are waited for, in ms.
struct ModemTimeLimits {
  uint32_t reset = 2000;    // "ATZ"
  uint32_t command = 3000;  // "ATE0", "ATI3", "AT+MS=?", "AT&U0", "AT&N0"
  uint32_t setup = 10000;   // "ATE0X3V1&D1"
};

// Modem types the identification recognises.
enum ModemType {
  kModemTypeNone = 0,
  kModemTypeUsRobotics = 1,  // "U.S. Robotics", "3Com" or "Sportster"
  kModemTypeMsCommand = 2,   // accepts "AT+MS=?"
  kModemTypeLucent = 3,      // "LT " in the identification
};

bool NamesUsRobotics(std::string_view identification);
bool NamesLucent(std::string_view identification);

class ModemInitSequence {
 public:
  struct Step {
    std::string command;
    uint32_t timeout_ms = 0;
    std::string terminator = "\r\n";
  };

  // `known_type`: the type found by an earlier identification (0: none,
  // so the modem is identified this time).
  ModemInitSequence(int known_type, ModemTimeLimits limits);

  // The first command.
  Step First() const;
  // The outcome of the last command (`ok` as SendCommand gives it, and
  // the trimmed answer); the next command, or none when the sequence has
  // ended.
  std::optional<Step> Next(bool ok, const std::string& response);

  bool Finished() const { return phase_ == Phase::kDone; }
  bool Succeeded() const { return succeeded_; }
  int Type() const { return type_; }
  // Whether this run asked for the identification, and what it was.
  bool Identified() const { return identified_; }
  const std::string& Identification() const { return identification_; }

 private:
  enum class Phase {
    kReset,
    kEchoOff,
    kIdentify,
    kMsQuery,
    kAmpersandU,
    kAmpersandN,
    kSetup,
    kDone
  };
  Step AfterIdentification();
  std::optional<Step> End(bool succeeded);

  ModemTimeLimits limits_;
  Phase phase_ = Phase::kReset;
  int type_;
  bool identified_ = false;
  bool succeeded_ = false;
  std::string identification_;
};

}  // namespace bw
