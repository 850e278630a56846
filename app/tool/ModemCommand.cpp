// tarnhollow-tool modem: initialises a control-link modem on a serial
// device as the station does, then reports the rings it hears and when
// the ring counter would toggle the transmitter.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/tool/ToolArgs.h"
#include "app/tool/ToolCommand.h"
#include "link/ConfigureControlLinkModem.h"
#include "link/ControlModem.h"
#include "link/RingCounter.h"
#include "resources/MessageTable.h"

namespace bw {

namespace {

constexpr char kUsage[] = "DEVICE [--rings N] [--seconds S]";

// Rings from the reader thread and SIGINT from the handler reach the main
// thread through one pipe: 'r' per ring, 'i' for the interrupt.
int g_wake[2] = {-1, -1};

void OnInterrupt(int) { (void)!::write(g_wake[1], "i", 1); }

uint32_t NowTick() {
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// The identification on one line.
std::string OneLine(const std::string& text) {
  std::string line;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      if (!line.empty() && line.back() != ' ') line += " | ";
      continue;
    }
    line += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
  }
  return line;
}

// Prints the rings until interrupted or `seconds` (0: no limit) are over.
void WatchRings(int modem_rings, long seconds) {
  RingCounter counter;
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    int timeout = -1;
    if (seconds > 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return;
      timeout = static_cast<int>(left.count());
    }
    pollfd ready{g_wake[0], POLLIN, 0};
    if (::poll(&ready, 1, timeout) <= 0) continue;  // time is checked above
    char what = 0;
    if (::read(g_wake[0], &what, 1) != 1 || what == 'i') return;
    const bool toggle = counter.Count(NowTick(), modem_rings);
    std::printf("ring %d\n", counter.RingCount());
    if (toggle) std::printf("toggle\n");
    std::fflush(stdout);
  }
}

int RunModem(int argc, char** argv) {
  ToolArgs args(argc, argv, {"rings", "seconds"});
  if (!args.Error().empty())
    return ToolArgs::Fail("modem", args.Error(), kUsage);
  if (args.Positional().size() != 1) {
    return ToolArgs::Fail("modem", "expected one DEVICE", kUsage);
  }
  const std::optional<long> rings = args.Number("rings", 1, 1, 100);
  const std::optional<long> seconds = args.Number("seconds", 0, 0, 86400 * 365);
  if (!rings || !seconds) return ToolArgs::Fail("modem", args.Error(), kUsage);
  const std::string device = args.Positional()[0];

  ControlModem modem;
  if (const int error = modem.OpenByName(device, kControlModemSpeed);
      error != 0) {
    std::fprintf(stderr, "%s\n(%s)\n",
                 FormatMessage("kModemPortCannotOpen", device).c_str(),
                 std::strerror(error));
    return 1;
  }
  if (!modem.Initialize()) {
    std::fprintf(stderr, "%s\n",
                 FormatMessage("kNoModemResponse", device).c_str());
    return 1;
  }
  std::printf("initialize: OK (%s)\n", std::string(modem.StateName()).c_str());
  std::printf("identification: %s\n", OneLine(modem.Identification()).c_str());
  std::printf("modem type: %d\n", modem.ModemType());
  std::fflush(stdout);

  if (::pipe2(g_wake, O_CLOEXEC) < 0) {
    std::fprintf(stderr, "tarnhollow-tool modem: %s\n", std::strerror(errno));
    return 1;
  }
  struct sigaction interrupt {};
  interrupt.sa_handler = OnInterrupt;
  sigemptyset(&interrupt.sa_mask);
  ::sigaction(SIGINT, &interrupt, nullptr);
  ::sigaction(SIGTERM, &interrupt, nullptr);
  ListenForRings(modem, [] { (void)!::write(g_wake[1], "r", 1); });
  WatchRings(static_cast<int>(*rings), *seconds);
  modem.Close();  // no more rings into the pipe
  return 0;
}

const ToolCommand kModem{
    "modem", kUsage,
    "initialises a control-link modem on DEVICE at 2400 bit/s and "
    "prints each ring and each transmitter toggle",
    RunModem};

}  // namespace

}  // namespace bw
