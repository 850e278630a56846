// SipAccount: one SIP account of the station, the telephone line it can
// open. Accounts are numbered from 0 in the settings; the number is what
// APDeviceID stores and the name is what APDevice shows.
#pragma once

#include <string>

namespace bw {

struct SipAccount {
  std::string name;  // what the operator sees, e.g. "Club PBX"
  // host or host:port of the provider or PBX; empty for direct calls
  // (sip:NUMBER@host URIs only, no registration).
  std::string registrar;
  std::string user;               // the user part of the station's address
  std::string auth_user;          // for digest authentication; empty: `user`
  std::string password;           // in clear here only; sealed in the settings
  std::string transport = "udp";  // "udp" or "tcp"
  int local_port = 5060;          // 0: any free port
};

}  // namespace bw
