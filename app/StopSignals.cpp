#include "app/StopSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace bw {

namespace {

int g_write_end = -1;

void OnSignal(int) {
  if (g_write_end >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_write_end, &byte, 1);
  }
}

}  // namespace

StopSignals::StopSignals(std::function<void()> stop) {
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
  g_write_end = pipe_[1];
  notifier_ =
      std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated,
                   [read_end = pipe_[0], stop = std::move(stop)] {
                     char bytes[16];
                     while (::read(read_end, bytes, sizeof bytes) > 0) {
                     }
                     stop();
                   });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

StopSignals::~StopSignals() {
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  g_write_end = -1;
  notifier_.reset();
  for (int fd : pipe_) {
    if (fd >= 0) ::close(fd);
  }
}

}  // namespace bw
