#include "platform/serial/testing/PtyPair.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace bw {

PtyPair::PtyPair() {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  char name[128];
  if (master_ < 0 || ::grantpt(master_) < 0 || ::unlockpt(master_) < 0 ||
      ::ptsname_r(master_, name, sizeof name) != 0) {
    HangUp();
    return;
  }
  slave_path_ = name;
  slave_keep_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios
      raw{};  // no echo or translation until the code under test sets its own
  if (slave_keep_ >= 0 && ::tcgetattr(slave_keep_, &raw) == 0) {
    ::cfmakeraw(&raw);
    ::tcsetattr(slave_keep_, TCSANOW, &raw);
  }
}

PtyPair::~PtyPair() {
  HangUp();
  if (slave_keep_ >= 0) ::close(slave_keep_);
}

// Leaves slave_keep_ open. Setting master_ to -1 makes a second call, such as the destructor's,
// harmless.
void PtyPair::HangUp() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

}  // namespace bw
