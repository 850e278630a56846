// SippPeer: SIPp (Debian's sip-tester) running one scenario as the far end
// of a test's call, on the loopback interface.
//
// Every peer has ports of its own: SIP, RTP (the echo port and the one
// above it) and SIPp's control port are picked free, and Start returns
// only once the SIPp process itself holds its SIP port, so a request can
// never reach another test's peer or a peer that is not listening yet. If
// SIPp could not bind (another process took a port first) it is started
// again on new ports. SIPp always runs with limits: it ends after one call
// (-m 1) or after `limit_s` seconds at most, failing then.
//
// Threads: the test's thread.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/testing/TempFolder.h"

namespace bw {

class SippPeer {
 public:
  struct Options {
    std::string scenario;           // the scenario's XML text
    std::vector<std::string> args;  // more of SIPp's options
    // Files the scenario uses (name, bytes), e.g. a sound for rtp_stream.
    std::vector<std::pair<std::string, std::string>> files;
    int limit_s = 60;
  };

  // Nullptr (and a test failure) when SIPp cannot be started.
  static std::unique_ptr<SippPeer> Start(Options options);
  ~SippPeer();  // ends SIPp if it still runs

  int SipPort() const { return sip_port_; }
  int MediaPort() const { return media_port_; }
  // "127.0.0.1:PORT", to put after a user and "@".
  std::string HostPort() const;
  // The folder SIPp runs in (the scenario's files go here).
  const std::string& Folder() const { return folder_.path(); }

  // Waits (in real time, at most `timeout_ms`) for SIPp to end and returns
  // its exit status: 0 when the call went as the scenario says. -1 when it
  // had to be killed.
  int Wait(int timeout_ms = 90000);
  // What SIPp wrote (screen, errors), for a failure's message.
  std::string Output() const;

 private:
  SippPeer() = default;
  bool Spawn(const Options& options);

  TempFolder folder_{"sipp"};
  pid_t pid_ = -1;
  int status_ = -1;
  int sip_port_ = 0;
  int media_port_ = 0;
};

}  // namespace bw
