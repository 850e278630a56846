// SipEvent: what a SipStack tells its owner, from the stack's thread.
#pragma once

#include <cstdint>

namespace bw {

struct SipEvent {
  enum class Kind {
    kStarted,             // the stack listens; `code` = its SIP port
    kStartFailed,         // the stack could not start (its port is taken, ...)
    kRegistered,          // the registrar accepted the account
    kRegistrationFailed,  // `code` = the SIP status (or 408 for no answer)
    kIncoming,            // a call is offered to the station
    kConnected,           // the call is answered (either way)
    kFailed,  // the call failed before it was answered; `code` = status
    kEnded,   // the call ended after an answer or while offered
    kDigit,   // `digit` arrived on the call (RFC 4733 or SIP INFO)
  };
  Kind kind = Kind::kStarted;
  uint64_t call = 0;  // which call, for the call events; never 0 for them
  int code = 0;
  char digit = 0;
};

}  // namespace bw
