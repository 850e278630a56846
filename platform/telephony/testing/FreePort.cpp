#include "platform/telephony/testing/FreePort.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace bw {
namespace {

int Bound(int type, int port) {
  const int fd = socket(AF_INET, type, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

int PortOf(int fd) {
  sockaddr_in a{};
  socklen_t n = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  return ntohs(a.sin_port);
}

// The socket inodes bound to `port` in /proc/net/<table>.
std::set<std::string> InodesOf(const char* table, int port, bool listening) {
  std::set<std::string> inodes;
  std::ifstream in(std::string("/proc/net/") + table);
  std::string line;
  std::getline(in, line);  // heading
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retr, uid, timeout,
        inode;
    fields >> slot >> local >> remote >> state >> queues >> timer >> retr >>
        uid >> timeout >> inode;
    const size_t colon = local.find(':');
    if (colon == std::string::npos) continue;
    if (std::stoi(local.substr(colon + 1), nullptr, 16) != port) continue;
    if (listening && state != "0A") continue;
    inodes.insert(inode);
  }
  return inodes;
}

}  // namespace

int FreeUdpPort(int span) {
  if (span <= 1) {
    const int fd = Bound(SOCK_DGRAM, 0);
    const int port = fd >= 0 ? PortOf(fd) : -1;
    if (fd >= 0) close(fd);
    return port;
  }
  std::mt19937 random(static_cast<unsigned>(getpid()) * 7919u +
                      static_cast<unsigned>(time(nullptr)));
  for (int attempt = 0; attempt < 200; ++attempt) {
    const int first = 20000 + 2 * static_cast<int>(random() % 10000);
    std::vector<int> fds;
    for (int i = 0; i < span; ++i) {
      const int fd = Bound(SOCK_DGRAM, first + i);
      if (fd < 0) break;
      fds.push_back(fd);
    }
    const bool all = static_cast<int>(fds.size()) == span;
    for (int fd : fds) close(fd);
    if (all) return first;
  }
  return -1;
}

bool PortOwnedBy(pid_t pid, int port, bool tcp) {
  const std::set<std::string> inodes = InodesOf(tcp ? "tcp" : "udp", port, tcp);
  if (inodes.empty()) return false;
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return false;
  bool found = false;
  while (dirent* e = readdir(dir)) {
    char target[128];
    const std::string path = folder + "/" + e->d_name;
    const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    target[n] = '\0';
    const std::string t(target);
    if (t.rfind("socket:[", 0) == 0 &&
        inodes.count(t.substr(8, t.size() - 9)) > 0) {
      found = true;
      break;
    }
  }
  closedir(dir);
  return found;
}

}  // namespace bw
