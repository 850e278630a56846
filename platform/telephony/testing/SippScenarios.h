// The far ends that the telephone line's tests play with SIPp, as
// scenario texts for SippPeer.
#pragma once

#include <string>

namespace bw {

// A scenario of `body` (SIPp's <send>, <recv>, ... elements).
std::string Scenario(const std::string& body);
// Takes an INVITE, answers it (G.711 and telephone-event, media on SIPp's
// media port), then does `after_answer` and `ending`. Requests of its own
// in `ending` may use [$caller] and [$callee] for To and From.
std::string AnsweringScenario(const std::string& after_answer,
                              const std::string& ending);
// Endings for AnsweringScenario: wait for the station's BYE; or send one.
extern const char* const kRecvByeSendOk;
extern const char* const kSendBye;
// Refuses the INVITE with 486 Busy Here.
std::string BusyScenario();
// Calls the station (SIPp's remote host), waits for the answer, hangs up
// 300 ms later.
std::string CallingScenario();
// A registrar that challenges the first REGISTER and accepts the second
// only with the digest of user "bw-auth" and password "s3cret" (403
// otherwise).
std::string RegistrarScenario();

}  // namespace bw
