// Serial ports and the control-link modem: how fast a stop request ends a
// line wait, what one AT command costs over a real byte stream (a
// pseudo-terminal with an answering thread), and the cost of the ring
// detector and the response collector per byte.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "link/ControlModem.h"
#include "link/ResponseCollector.h"
#include "link/RingDetector.h"
#include "platform/serial/InterruptibleCall.h"

namespace bw {

namespace {

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Wall time from request_stop() to the end of join() for a thread blocked
// in the kernel (a read on an empty pipe stands in for TIOCMIWAIT).
void BM_StopABlockedLineWait(benchmark::State& state) {
  int fds[2];
  if (::pipe(fds) != 0) {
    state.SkipWithError("no pipe");
    return;
  }
  for (auto _ : state) {
    std::jthread blocked([&](std::stop_token stop) {
      char byte;
      InterruptibleCall::Run(
          stop, [&] { return static_cast<int>(::read(fds[0], &byte, 1)); });
    });
    // Let the thread get into read() (not timed).
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto start = std::chrono::steady_clock::now();
    blocked.request_stop();
    blocked.join();
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
            .count());
  }
  ::close(fds[0]);
  ::close(fds[1]);
}
BENCHMARK(BM_StopABlockedLineWait)
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

// One SendCommand("AT", ...) answered "\r\nOK\r\n" by a thread on the
// master side: write, the reader's wake-up and read, the collector, the
// done signal, the callbacks set aside and put back.
void BM_SendCommandOverAPty(benchmark::State& state) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  char name[128];
  if (master < 0 || ::grantpt(master) || ::unlockpt(master) ||
      ::ptsname_r(master, name, sizeof name)) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  ControlModem modem;
  if (modem.OpenByName(name, 2400) != 0) {
    state.SkipWithError("cannot open the pseudo-terminal");
    return;
  }
  std::jthread peer([master](std::stop_token stop) {
    char buffer[64];
    while (!stop.stop_requested()) {
      pollfd ready{master, POLLIN, 0};
      if (::poll(&ready, 1, 50) <= 0) continue;
      const ssize_t got = ::read(master, buffer, sizeof buffer);
      if (got <= 0) return;
      for (ssize_t i = 0; i < got; ++i) {
        if (buffer[i] == '\r') (void)!::write(master, "\r\nOK\r\n", 6);
      }
    }
  });
  for (auto _ : state) {
    if (!modem.SendCommand("AT", 1000)) state.SkipWithError("no answer");
  }
  modem.Close();
  peer.request_stop();
  peer.join();
  ::close(master);
}
BENCHMARK(BM_SendCommandOverAPty)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The ring detector on a 4 KB block of what a ringing modem with caller id
// sends, in one piece (a full read) or byte by byte (2400 bit/s, one byte
// per wake-up).
void BM_RingDetectorFeed(benchmark::State& state) {
  std::string chatter;
  while (chatter.size() < 4096) {
    chatter +=
        "\r\nRING\r\n\r\nDATE = 0321\r\nTIME = 1405\r\nNMBR = 5551212\r\n";
  }
  const std::span<const uint8_t> all = Bytes(chatter);
  const size_t piece = static_cast<size_t>(state.range(0));
  RingDetector detector;
  for (auto _ : state) {
    int rings = 0;
    for (size_t at = 0; at < all.size(); at += piece) {
      rings += detector.Feed(all.subspan(at, std::min(piece, all.size() - at)));
    }
    benchmark::DoNotOptimize(rings);
  }
  state.SetBytesProcessed(
      static_cast<int64_t>(state.iterations() * all.size()));
}
BENCHMARK(BM_RingDetectorFeed)->Arg(4096)->Arg(1);

// The collector on an ATI3 answer (echo, identification, OK) arriving one
// byte per block, the worst case at 2400 bit/s.
void BM_ResponseCollectorByteByByte(benchmark::State& state) {
  const std::string answer =
      "ATI3\r\r\nU.S. Robotics 56K FAX EXT V4.1.60\r\n\r\nOK\r\n";
  ResponseCollector collector;
  for (auto _ : state) {
    collector.Begin("ATI3", "OK\r\n");
    for (size_t i = 0; i < answer.size(); ++i) {
      collector.Append(Bytes(answer).subspan(i, 1));
    }
    benchmark::DoNotOptimize(collector.IsComplete());
  }
  state.SetBytesProcessed(
      static_cast<int64_t>(state.iterations() * answer.size()));
}
BENCHMARK(BM_ResponseCollectorByteByByte);

}  // namespace

}  // namespace bw

using namespace bw;

BENCHMARK_MAIN();
