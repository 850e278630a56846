#include "platform/telephony/testing/SippPeer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/telephony/testing/FreePort.h"

extern char** environ;

namespace bw {
namespace {

using Clock = std::chrono::steady_clock;

// How long SIPp may take to bind its ports: generous, for a loaded CI.
constexpr auto kBindLimit = std::chrono::seconds(30);
constexpr auto kPoll = std::chrono::milliseconds(10);

}  // namespace

std::unique_ptr<SippPeer> SippPeer::Start(Options options) {
  std::unique_ptr<SippPeer> peer(new SippPeer());
  for (const auto& [name, bytes] : options.files) {
    TempFolder::Write(peer->folder_.File(name), bytes);
  }
  TempFolder::Write(peer->folder_.File("scenario.xml"), options.scenario);
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (peer->Spawn(options)) return peer;
  }
  ADD_FAILURE() << "SIPp did not start:\n" << peer->Output();
  return nullptr;
}

bool SippPeer::Spawn(const Options& options) {
  sip_port_ = FreeUdpPort();
  media_port_ = FreeUdpPort(4);  // echo port and +2, each with RTCP above
  const int control_port = FreeUdpPort();
  if (sip_port_ <= 0 || media_port_ <= 0 || control_port <= 0) return false;
  std::vector<std::string> args = {"sipp",
                                   "-sf",
                                   "scenario.xml",
                                   "-i",
                                   "127.0.0.1",
                                   "-mi",
                                   "127.0.0.1",
                                   "-p",
                                   std::to_string(sip_port_),
                                   "-mp",
                                   std::to_string(media_port_),
                                   "-cp",
                                   std::to_string(control_port),
                                   "-m",
                                   "1",
                                   "-timeout",
                                   std::to_string(options.limit_s) + "s",
                                   "-timeout_error",
                                   "-nostdin",
                                   "-trace_err",
                                   "-error_file",
                                   "errors.log"};
  args.insert(args.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder_.path().c_str());
  // The child gets none of our sockets (a station's SIP and RTP ports).
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "screen.log",
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const int spawned =
      posix_spawnp(&pid_, "sipp", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    pid_ = -1;
    return false;
  }
  const auto deadline = Clock::now() + kBindLimit;
  while (Clock::now() < deadline) {
    if (PortOwnedBy(pid_, sip_port_)) return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {  // could not bind
      pid_ = -1;
      return false;
    }
    std::this_thread::sleep_for(kPoll);
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
  return false;
}

std::string SippPeer::HostPort() const {
  return "127.0.0.1:" + std::to_string(sip_port_);
}

int SippPeer::Wait(int timeout_ms) {
  if (pid_ < 0) return status_;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (Clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      return status_;
    }
    std::this_thread::sleep_for(kPoll);
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
  status_ = -1;
  return status_;
}

std::string SippPeer::Output() const {
  return TempFolder::Read(folder_.File("screen.log")) +
         TempFolder::Read(folder_.File("errors.log"));
}

SippPeer::~SippPeer() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

}  // namespace bw
