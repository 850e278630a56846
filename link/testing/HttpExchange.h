// HttpExchange: a raw HTTP client for tests of the web control server. It
// sends exactly the bytes it is given to 127.0.0.1 and reads until the
// server closes, so that malformed, partial and slow requests can be made
// on purpose.
// Threads: any; each call uses a socket of its own.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace bw {

struct HttpReply {
  bool connected = false;
  std::string raw;      // everything the server sent
  int status = 0;       // 0 when no status line came
  std::string headers;  // the header block, lines ended by CR LF
  std::string body;
  bool closed = false;  // the server closed within the time given

  bool HasHeader(std::string_view line) const {
    return headers.find(std::string(line) + "\r\n") != std::string::npos;
  }
};

// A connected socket to the server, or -1.
inline int ConnectToServer(uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

inline bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Reads until the server closes or `timeout_ms` pass without data.
inline HttpReply ReadReply(int fd, int timeout_ms) {
  HttpReply reply;
  reply.connected = true;
  char buffer[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) break;
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
      reply.closed = true;
      break;
    }
    reply.raw.append(buffer, static_cast<size_t>(n));
  }
  const size_t end = reply.raw.find("\r\n\r\n");
  if (reply.raw.starts_with("HTTP/") && reply.raw.size() > 12)
    reply.status = std::atoi(reply.raw.c_str() + 9);
  if (end != std::string::npos) {
    reply.headers = reply.raw.substr(0, end + 2);
    reply.body = reply.raw.substr(end + 4);
  }
  return reply;
}

// Sends `request` and reads the whole reply. With `half_close` the client
// says after the request that it sends nothing more, so that an
// incomplete request ends at once instead of by the server's time limit.
inline HttpReply Exchange(uint16_t port, std::string_view request,
                          int timeout_ms = 10000, bool half_close = false) {
  const int fd = ConnectToServer(port);
  if (fd < 0) return {};
  HttpReply reply;
  const bool sent = SendAll(fd, request);
  if (half_close) ::shutdown(fd, SHUT_WR);
  if (sent || half_close) reply = ReadReply(fd, timeout_ms);
  ::close(fd);
  return reply;
}

}  // namespace bw
