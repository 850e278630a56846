// PtyPair: a pseudo-terminal for tests. The slave's path is opened by the
// code under test as if it were a serial port; the test (or a scripted
// peer) uses the master side. The pair keeps one slave descriptor of its
// own open, so that the master never sees a hang-up while the code under
// test closes and reopens the slave; HangUp drops the master side to show
// the code under test a vanished device.
#pragma once

#include <string>

namespace bw {

class PtyPair {
 public:
  PtyPair();  // on failure IsOpen() is false (tests then fail loudly)
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  bool IsOpen() const { return master_ >= 0; }
  int Master() const { return master_; }
  const std::string& SlavePath() const { return slave_path_; }
  // Closes the master side: the slave's readers see a hang-up.
  void HangUp();

 private:
  int master_ = -1;
  int slave_keep_ = -1;
  std::string slave_path_;
};

}  // namespace bw
