// SipStack: what TelephoneLine needs of a SIP user agent, so that the line
// can be tested against a scripted stack and run on a real one.
//
// A stack serves one account and at most one call at a time: a second
// incoming call while one exists is refused as busy by the stack itself.
// Requests return at once; what comes of them arrives as SipEvents.
//
// Threads: Start, Stop and the requests from one thread (the main
// thread). The listener runs on the stack's own thread and must only hand
// the event on (post it); it must not call back into the stack.
#pragma once

#include <functional>
#include <string>

#include "platform/telephony/SipAccount.h"
#include "platform/telephony/SipEvent.h"

namespace bw {

class CallAudio;

class SipStack {
 public:
  using Listener = std::function<void(const SipEvent&)>;
  virtual ~SipStack() = default;

  // Starts serving `account`, with the call's audio through `audio`.
  // Returns false only when the stack cannot even begin; later trouble
  // comes as kStartFailed. `audio` must outlive Stop.
  virtual bool Start(const SipAccount& account, CallAudio& audio,
                     Listener listener) = 0;
  // Ends the call, unregisters and stops; no event is delivered after it
  // returns. Harmless when not started.
  virtual void Stop() = 0;
  // Calls `uri` (sip:...). Gives the call's id (never 0).
  virtual uint64_t Call(const std::string& uri) = 0;
  // Answers the offered call `call`; ignored for any other.
  virtual void Answer(uint64_t call) = 0;
  // Ends `call` (or refuses it while offered); no kEnded follows.
  virtual void Hangup(uint64_t call) = 0;
};

}  // namespace bw
