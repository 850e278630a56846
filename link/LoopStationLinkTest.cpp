#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "link/LoopStationLink.h"
#include "link/testing/FakeStation.h"
#include "link/testing/PostedMessages.h"

namespace bw {
namespace {

using namespace std::chrono_literals;

// On the programs' own loop (Qt, real time): the link's calls from a
// server thread are answered by the station on the main thread.
class LoopStationLinkTest : public ::testing::Test {
 protected:
  template <typename F>
  auto FromServerThread(F call) {
    auto result = std::async(std::launch::async, std::move(call));
    while (result.wait_for(1ms) != std::future_status::ready) posted_.Drain();
    return result.get();
  }

  PostedMessages posted_;
  FakeStation station_;
  LoopStationLink link_{posted_.Loop()};
};

TEST_F(LoopStationLinkTest, CallsRunOnTheMainThread) {
  const std::thread::id main = std::this_thread::get_id();
  std::atomic<bool> on_main{false};
  Registration probe = posted_.Loop().On<StationStatus>(
      WM_STATUS_QUERY, [&](const Message&, StationStatus* status) {
        on_main = std::this_thread::get_id() == main;
        if (status) status->callsign = "K1ABC";
      });
  StationStatus status;
  EXPECT_TRUE(FromServerThread([&] { return link_.QueryStatus(status); }));
  EXPECT_TRUE(on_main);
  EXPECT_EQ("K1ABC", status.callsign);
}

TEST_F(LoopStationLinkTest, CommandsCarryTheirValueOrText) {
  station_.Answer(posted_.Loop());
  FromServerThread([&] {
    link_.RemoteCommand(kSetTransmitterEnabled, 0, {});
    link_.RemoteCommand(kRunEventByName, 0, "morning");
    return link_.RemoteCommand(kSendCwText, 0, "VVV");
  });
  EXPECT_EQ((std::vector<RecordedCommand>{{kSetTransmitterEnabled, 0, ""},
                                          {kRunEventByName, 0, "morning"},
                                          {kSendCwText, 0, "VVV"}}),
            station_.TakeCommands());
}

TEST_F(LoopStationLinkTest, CloseReleasesACallerThatWaits) {
  // Nothing runs the loop but Close: a call that got in is handled by
  // Close, one that came too late is refused; none is left waiting.
  station_.Answer(posted_.Loop());
  StationStatus status;
  status.callsign = "unset";
  auto caller =
      std::async(std::launch::async, [&] { return link_.QueryStatus(status); });
  std::this_thread::sleep_for(10ms);  // usually in; either way is right
  EXPECT_TRUE(link_.Close(5000));
  ASSERT_EQ(std::future_status::ready, caller.wait_for(10s));
  const bool answered = caller.get();
  EXPECT_EQ(answered, status.callsign == "W1AW");
  // Closed: refused at once, without the station.
  EXPECT_FALSE(link_.QueryStatus(status));
  EXPECT_FALSE(link_.RemoteCommand(kStopRunningEvent, 0, {}));
  EXPECT_TRUE(station_.TakeCommands().empty());
  link_.Open();
  EXPECT_TRUE(FromServerThread([&] { return link_.QueryStatus(status); }));
}

}  // namespace
}  // namespace bw
