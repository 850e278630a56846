// HttpControlServer: the web control link. An HTTP server (GNU
// libmicrohttpd) on one TCP port that answers every request with
// ControlPage, reaching the station only through a LoopStationLink.
//
// Limits that keep one client from harming the others or the station:
// several connections at once, each on a thread of its own; the header
// block must arrive within `header_timeout_ms` and the body within
// `body_timeout_ms` after it; a header block over `max_header` bytes is
// refused with 431 and a body over `max_body` with 413, before the body is
// read when its length is announced; an address that failed to log in
// LoginGuard::kMaxFailures times is refused with 429 for a while, and
// `on_blocked` hears of it once per block.
//
// Threads: the public methods on the main thread (the loop's); the
// requests are served on the library's threads. Stop is bounded: it stops
// taking connections, releases every request waiting for the station,
// lets the answers under way finish for up to a second, then closes all.
// Lifetime: `loop` is borrowed and must outlive the server.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

struct MHD_Daemon;

#include "link/ControlPage.h"
#include "link/LoginGuard.h"
#include "link/LoopStationLink.h"
#include "platform/MessageLoop.h"

namespace bw {

struct HttpLimits {
  size_t max_body = 64 * 1024;
  size_t max_header = 8 * 1024;
  uint32_t header_timeout_ms = 10000;
  uint32_t body_timeout_ms = 10000;
  unsigned max_connections = 64;
};

class HttpControlServer {
 public:
  explicit HttpControlServer(MessageLoop& loop, HttpLimits limits = {});
  ~HttpControlServer();  // Stop
  HttpControlServer(const HttpControlServer&) = delete;
  HttpControlServer& operator=(const HttpControlServer&) = delete;

  // The credentials every request must bring; an empty user means none.
  void SetCredentials(std::string user, std::string password);
  // How the page shows times ("24HourTime"), and whether it offers the
  // patch switches (an autopatch device is configured).
  void SetPageSettings(bool hour24, bool patch_device);
  // Runs on a server thread with the address each time one is blocked.
  void SetBlockedReport(std::function<void(const std::string&)> on_blocked);

  // Stops a running server, then listens on `port` on all local addresses
  // (0: a free port, see Port). False when the port cannot be bound.
  bool Start(uint16_t port);
  void Stop();
  bool IsRunning() const { return daemon_ != nullptr; }
  // The port listened on, 0 when stopped.
  uint16_t Port() const;
  // Requests whose whole header and body have arrived and whose answer is
  // being made or sent now.
  int Answering() const;

  // For the library's callbacks only.
  struct Callbacks;

 private:
  struct Connections;

  MessageLoop& loop_;
  const HttpLimits limits_;
  LoopStationLink station_;
  LoginGuard guard_;
  std::mutex settings_mutex_;
  ControlPageSettings settings_;  // guarded by settings_mutex_
  std::function<void(const std::string&)> on_blocked_;  // set while stopped
  std::unique_ptr<Connections> connections_;
  ::MHD_Daemon* daemon_ = nullptr;
  int listen_fd_ = -1;  // handed back by the library when it stops taking
};

}  // namespace bw
