#include "link/ModemInitSequence.h"

namespace bw {

bool NamesUsRobotics(std::string_view identification) {
  for (const char* maker : {"U.S. Robotics", "3Com", "Sportster"}) {
    if (identification.find(maker) != std::string_view::npos) return true;
  }
  return false;
}

bool NamesLucent(std::string_view identification) {
  return identification.find("LT ") != std::string_view::npos;
}

ModemInitSequence::ModemInitSequence(int known_type, ModemTimeLimits limits)
    : limits_(limits), type_(known_type) {}

ModemInitSequence::Step ModemInitSequence::First() const {
  return {"ATZ", limits_.reset};
}

ModemInitSequence::Step ModemInitSequence::AfterIdentification() {
  phase_ = Phase::kAmpersandU;
  return {"AT&U" + std::to_string(0), limits_.command};
}

std::optional<ModemInitSequence::Step> ModemInitSequence::End(bool succeeded) {
  phase_ = Phase::kDone;
  succeeded_ = succeeded;
  return std::nullopt;
}

std::optional<ModemInitSequence::Step> ModemInitSequence::Next(
    bool ok, const std::string& response) {
  switch (phase_) {
    case Phase::kReset:
      phase_ = Phase::kEchoOff;
      return Step{"ATE0", limits_.command};
    case Phase::kEchoOff:
      if (!ok) return End(false);
      if (type_ != kModemTypeNone) return AfterIdentification();
      phase_ = Phase::kIdentify;
      identified_ = true;
      return Step{"ATI3", limits_.command, "OK\r\n"};
    case Phase::kIdentify:
      identification_ = ok ? response : std::string();
      if (NamesUsRobotics(identification_)) {
        type_ = kModemTypeUsRobotics;
        return AfterIdentification();
      }
      phase_ = Phase::kMsQuery;
      return Step{"AT+MS=?", limits_.command, "OK\r\n"};
    case Phase::kMsQuery:
      if (ok) {
        type_ = kModemTypeMsCommand;
      } else {
        type_ =
            NamesLucent(identification_) ? kModemTypeLucent : kModemTypeNone;
      }
      return AfterIdentification();
    case Phase::kAmpersandU:
      if (ok && response == "OK") {
        phase_ = Phase::kAmpersandN;
        return Step{"AT&N" + std::to_string(0), limits_.command};
      }
      [[fallthrough]];
    case Phase::kAmpersandN:
      phase_ = Phase::kSetup;
      return Step{"ATE0X3V1&D1", limits_.setup};
    case Phase::kSetup:
      return End(ok && response == "OK");
    case Phase::kDone:
      break;
  }
  return std::nullopt;
}

}  // namespace bw
