#include "link/testing/ScriptedModem.h"

#include <poll.h>
#include <unistd.h>

#include <utility>

namespace bw {

ModemScript ModemScript::Hayes(std::string identification,
                               std::string ms_answer) {
  ModemScript script;
  for (const char* command : {"ATZ", "ATE0", "AT&U0", "AT&N0", "ATE0X3V1&D1"}) {
    script.answers[command] = "OK";
  }
  script.answers["ATI3"] = identification + "\r\n\r\nOK";
  script.answers["AT+MS=?"] = ms_answer;
  return script;
}

ScriptedModem::ScriptedModem(int master_fd, ModemScript script)
    : master_(master_fd), script_(std::move(script)) {
  (void)wake_.Open();
  thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

ScriptedModem::~ScriptedModem() {
  // The stop is requested before the wake, so the loop finds it when it re-checks. The thread
  // member is then joined before the members it uses are destroyed.
  thread_.request_stop();
  wake_.Signal();
}

void ScriptedModem::Send(std::string_view bytes) { Put(bytes); }

std::vector<std::string> ScriptedModem::Commands() const {
  std::lock_guard lock(mutex_);
  return commands_;
}

void ScriptedModem::Put(std::string_view bytes) {
  // Held for the whole text, so a ring sent by the test cannot land inside an answer.
  std::lock_guard lock(write_mutex_);
  while (!bytes.empty()) {
    const ssize_t put = ::write(master_, bytes.data(), bytes.size());
    if (put <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(put));
  }
}

void ScriptedModem::Run(std::stop_token stop) {
  std::string line;
  while (!stop.stop_requested()) {
    pollfd fds[2] = {{master_, POLLIN, 0}, {wake_.Fd(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN)) continue;
    if (!(fds[0].revents & POLLIN)) return;  // hung up
    char buffer[256];
    const ssize_t got = ::read(master_, buffer, sizeof buffer);
    if (got <= 0) return;
    for (ssize_t i = 0; i < got; ++i) {
      const char c = buffer[i];
      if (c == '\n') continue;
      // An unfinished line is kept between reads: "AT" and then "Z\r" give "ATZ".
      line += c;
      if (c != '\r') continue;
      line.pop_back();
      Answer(line);
      line.clear();
    }
  }
}

void ScriptedModem::Answer(const std::string& command) {
  {
    std::lock_guard lock(mutex_);
    // Recorded before the answer goes out, so a test that has seen the answer also finds the
    // command.
    commands_.push_back(command);
  }
  if (script_.silent) return;
  // Echo follows the setting from before this command, so "ATE0" is itself still echoed.
  if (script_.echo) Put(command + "\r");
  if (command == "ATZ") script_.echo = true;
  if (command.starts_with("ATE0")) script_.echo = false;
  auto it = script_.answers.find(command);
  Put("\r\n" + (it != script_.answers.end() ? it->second : script_.otherwise) +
      "\r\n");
}

}  // namespace bw
