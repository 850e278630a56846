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
#include <ctime>
#include <optional>
#include <string>

#include "app/tool/ToolArgs.h"
#include "app/tool/ToolCommand.h"
#include "link/ConfigureControlLinkModem.h"
#include "link/ControlModem.h"
#include "link/ModemInitializer.h"
#include "link/RingCounter.h"
#include "platform/VirtualTimeLoop.h"
#include "resources/MessageTable.h"

namespace bw {

namespace {

constexpr char kUsage[] = "DEVICE [--rings N] [--seconds S]";

// Rings and a hang-up from the reader thread and SIGINT from the handler
// reach the main thread through one pipe: 'r' per ring, 'h' for the
// hang-up, 'i' for the interrupt.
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

// Prints the rings until interrupted, the modem hangs up (true) or
// `seconds` (0: no limit) are over.
bool WatchRings(int modem_rings, long seconds) {
  RingCounter counter;
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    int timeout = -1;
    if (seconds > 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      timeout = static_cast<int>(left.count());
    }
    pollfd ready{g_wake[0], POLLIN, 0};
    if (::poll(&ready, 1, timeout) <= 0) continue;  // time is checked above
    char what = 0;
    if (::read(g_wake[0], &what, 1) != 1 || what == 'i') return false;
    if (what == 'h') return true;
    const bool toggle = counter.Count(NowTick(), modem_rings);
    std::printf("ring %d\n", counter.RingCount());
    if (toggle) std::printf("toggle\n");
    std::fflush(stdout);
  }
}

// Sets the modem up as the station does, from a loop that never waits for
// the modem: a loop whose time follows the clock, run here in small steps.
// Returns the outcome, or nothing when interrupted.
std::optional<bool> InitializeModem(ControlModem& modem) {
  VirtualTimeLoop loop(std::time(nullptr), NowTick());
  ModemInitializer initializer(modem, loop);
  std::optional<bool> outcome;
  initializer.Start([&](bool ok) { outcome = ok; });
  auto last = std::chrono::steady_clock::now();
  while (!outcome) {
    pollfd ready{g_wake[0], POLLIN, 0};
    if (::poll(&ready, 1, 10) > 0) return std::nullopt;  // only 'i' comes now
    const auto now = std::chrono::steady_clock::now();
    loop.RunFor(static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now - last)
            .count()));
    last = now;
  }
  return outcome;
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

  if (::pipe2(g_wake, O_CLOEXEC) < 0) {
    std::fprintf(stderr, "tarnhollow-tool modem: %s\n", std::strerror(errno));
    return 1;
  }
  struct sigaction interrupt {};
  interrupt.sa_handler = OnInterrupt;
  sigemptyset(&interrupt.sa_mask);
  ::sigaction(SIGINT, &interrupt, nullptr);
  ::sigaction(SIGTERM, &interrupt, nullptr);

  ControlModem modem;
  if (const int error = modem.OpenByName(device, kControlModemSpeed);
      error != 0) {
    const Status why = ModemOpenFailure(device, error);
    std::fprintf(
        stderr, "%s\n",
        FormatMessage(why.Key(), why.Insert(1), why.Insert(2)).c_str());
    return 1;
  }
  const std::optional<bool> initialized = InitializeModem(modem);
  if (!initialized) return 1;  // interrupted
  if (!*initialized) {
    std::fprintf(stderr, "%s\n",
                 FormatMessage("kNoModemResponse", device).c_str());
    return 1;
  }
  // Listening starts before the report: whoever waits for the report to
  // ring the line must find every ring counted.
  modem.SetHangUpCallback([] { (void)!::write(g_wake[1], "h", 1); });
  ListenForRings(modem, [] { (void)!::write(g_wake[1], "r", 1); });
  std::printf("initialize: OK (%s)\n", std::string(modem.StateName()).c_str());
  std::printf("identification: %s\n", OneLine(modem.Identification()).c_str());
  std::printf("modem type: %d\n", modem.ModemType());
  std::fflush(stdout);

  const bool hung_up = WatchRings(static_cast<int>(*rings), *seconds);
  modem.Close();  // no more rings into the pipe
  if (hung_up) {
    std::fprintf(stderr, "%s\n", FormatMessage("kModemHungUp", device).c_str());
    return 1;
  }
  return 0;
}

const ToolCommand kModem{
    "modem", kUsage,
    "initialises a control-link modem on DEVICE at 2400 bit/s and "
    "prints each ring and each transmitter toggle",
    RunModem};

}  // namespace

}  // namespace bw
