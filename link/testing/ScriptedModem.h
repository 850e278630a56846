// ScriptedModem: a Hayes-style modem on the master side of a
// pseudo-terminal, for tests of the modem code through a real byte stream.
// It takes command lines ending in CR, echoes them while echo is on ("ATZ"
// turns it on, as a reset to the stored profile does; "ATE0..." off), and
// answers each in the verbose form "\r\n<answer>\r\n". Unsolicited text
// (rings) is sent with Send.
// Threads: its own thread answers; the other methods are for the test
// thread. Lifetime: the master descriptor must outlive the modem.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/serial/WakeEvent.h"

namespace bw {

struct ModemScript {
  std::map<std::string, std::string> answers;  // command -> answer text
  std::string otherwise = "ERROR";             // for every other command
  bool silent = false;                         // answers nothing at all
  bool echo = true;                            // echo at power-up

  // Answers every command of the initialisation "OK" and identifies as
  // `identification` ("ATI3"); "AT+MS=?" gets `ms_answer`.
  static ModemScript Hayes(
      std::string identification = "Generic 33600 Data/Fax",
      std::string ms_answer = "ERROR");
};

class ScriptedModem {
 public:
  ScriptedModem(int master_fd, ModemScript script);
  ~ScriptedModem();
  ScriptedModem(const ScriptedModem&) = delete;
  ScriptedModem& operator=(const ScriptedModem&) = delete;

  // Writes `bytes` to the station's side as they are.
  void Send(std::string_view bytes);
  // The commands received so far, in order.
  std::vector<std::string> Commands() const;

 private:
  void Run(std::stop_token stop);
  void Answer(const std::string& command);
  void Put(std::string_view bytes);

  int master_;
  ModemScript script_;
  WakeEvent wake_;
  mutable std::mutex mutex_;
  std::mutex write_mutex_;
  std::vector<std::string> commands_;  // guarded by mutex_
  std::jthread thread_;                // last
};

}  // namespace bw
