#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include "platform/serial/ModemStatusBits.h"

namespace bw {

namespace {

struct BitCase {
  const char* what;
  int tiocm;
  uint32_t status;
};

// The expected words are literals instead of the kStatus constants, so changing a constant fails
// here too; CTS and CD together give 0x10 | 0x80 = 0x90.
const BitCase kBitCases[] = {
    {"nothing", 0, 0},
    {"CTS", TIOCM_CTS, 0x10},
    {"DSR", TIOCM_DSR, 0x20},
    {"ring", TIOCM_RNG, 0x40},
    {"CD", TIOCM_CAR, 0x80},
    {"CTS and CD", TIOCM_CTS | TIOCM_CAR, 0x90},
    {"all four", TIOCM_CTS | TIOCM_DSR | TIOCM_RNG | TIOCM_CAR, 0xF0},
    {"outputs and the rest are not status",
     TIOCM_RTS | TIOCM_DTR | TIOCM_LE | TIOCM_ST | TIOCM_SR, 0},
};

TEST(ModemStatusBitsTest, KernelBitsBecomeTheStationsStatusWord) {
  for (const BitCase& c : kBitCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.status, StatusFromTiocm(c.tiocm));
  }
}

TEST(ModemStatusBitsTest, OutputLinesAreTheirKernelBits) {
  EXPECT_EQ(TIOCM_RTS, TiocmOfLine(OutputLine::kRts));
  EXPECT_EQ(TIOCM_DTR, TiocmOfLine(OutputLine::kDtr));
}

}  // namespace

}  // namespace bw
