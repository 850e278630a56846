// The transmission cycle of each mode, the tail and the courtesy tone, the
// receiver time-out, and the other timed rules of the controller's tick.
#include <gtest/gtest.h>

#include "controller/ControllerTimers.h"
#include "controller/testing/RepeaterFixture.h"

namespace bw {
namespace {

class RepeaterTailTest : public RepeaterFixture {};

// VOX: the receiver is loud for 2 s from 0 ms (blocks 0..1900). The block
// at 2000 is still within VoxDelay (100 ms) of the last loud one; the one
// at 2100 drops the carrier and starts the tail.
constexpr uint64_t kDrop = 2100;

TEST_F(RepeaterTailTest, RepeaterKeysAtTheCarrierAndUnkeysAtTheEndOfTheTail) {
  Make();
  Hear(5000, 2000);
  EXPECT_TRUE(St().keyed);
  Quiet(8000);
  // The tail (5 s) ends at the first tick at or after it has run out.
  EXPECT_EQ(ptt_.changes,
            (std::vector<PttChange>{{0, true}, {kDrop + 5000, false}}));
  // What was heard went out through the RX channel (no receiver line).
  EXPECT_GE(CountEqual(PlayedBetween(0, kDrop + 300), 5000),
            19 * kBlockSamples);
  EXPECT_TRUE(kept_log_.Has(Severity::kWarning, "no receiver line"));
}

struct ModeCase {
  const char* what;
  int repeater_mode;
  int simplex;
  bool keyed_while_receiving;
  bool keyed_after_tail;  // the replay of the simplex repeater
  bool courtesy_tone;
};

constexpr ModeCase kModes[] = {
    {"Repeater", 1, 0, true, false, true},
    {"Simplex Repeater", 1, 1, false, true, false},
    {"Simplex Autopatch", 2, 1, false, false, false},
    {"Announcement Machine", 0, 0, false, false, false},
    {"Announcement Machine with the stored simplex flag", 0, 1, false, false,
     false},
};

TEST_F(RepeaterTailTest, EachModeHasItsOwnTransmissionCycle) {
  for (const ModeCase& c : kModes) {
    SCOPED_TRACE(c.what);
    Remake([&](StationSettings& s) {
      s.RepeaterMode = c.repeater_mode;
      s.Simplex = c.simplex;
    });
    EXPECT_EQ(view_.mode, c.what == std::string("Announcement Machine with "
                                                "the stored simplex flag")
                              ? "Announcement Machine"
                              : c.what);
    const uint64_t start = Now();
    Hear(3000, 2000);
    EXPECT_EQ(St().keyed, c.keyed_while_receiving);
    Quiet(5000 + 200);  // the tail has ended
    const bool keyed_after_tail = !ptt_.changes.empty() &&
                                  ptt_.changes.back().on &&
                                  ptt_.changes.back().at_ms >= start + kDrop;
    EXPECT_EQ(keyed_after_tail, c.keyed_after_tail);
    Quiet(6000);
    EXPECT_FALSE(St().keyed);
    // The courtesy tone: 100 ms of 500 Hz, CourtesyDelay after the drop.
    const std::vector<int16_t> tail =
        PlayedBetween(start + kDrop + 400, start + kDrop + 1400);
    EXPECT_EQ(CountNonZero(tail) > 0, c.courtesy_tone);
    if (c.courtesy_tone) {
      EXPECT_NEAR(PitchHz(tail), 500.0, 25.0);
    }
    if (c.keyed_after_tail) {  // the replay: what was heard, once
      EXPECT_EQ(CountEqual(PlayedBetween(start + kDrop + 5000, Now()), 3000),
                20 * kBlockSamples);
    }
  }
}

struct TailCase {
  const char* what;
  int tail_timer;
  int courtesy_delay;
  uint64_t unkey_at;  // after the drop
  bool tone_on_air;   // sent while the transmitter is still keyed
};

constexpr TailCase kTails[] = {
    {"default tail", 5, 800, 5000, true},
    {"short tail", 1, 800, 1000, true},
    {"no tail: unkeyed at the next tick", 0, 800, 0, false},
    {"courtesy tone later than the tail", 1, 1500, 1000, false},
};

TEST_F(RepeaterTailTest, TailLengthAndCourtesyToneFollowTheSettings) {
  for (const TailCase& c : kTails) {
    SCOPED_TRACE(c.what);
    Remake([&](StationSettings& s) {
      s.TailTimer = c.tail_timer;
      s.CourtesyDelay = c.courtesy_delay;
    });
    const uint64_t start = Now();
    Hear(5000, 2000);
    Quiet(7000);
    ASSERT_EQ(ptt_.changes.size(), 2u);
    const uint64_t unkey = ptt_.changes[1].at_ms;
    // The tick after the drop at the earliest (the drop's own block comes
    // after that moment's tick), within one tick of the tail's end.
    EXPECT_GE(unkey, start + kDrop + std::max<uint64_t>(c.unkey_at, 100));
    EXPECT_LE(unkey, start + kDrop + c.unkey_at + 100);
    const uint64_t tone_at = start + kDrop + c.courtesy_delay;
    EXPECT_EQ(tone_at < unkey, c.tone_on_air);
  }
}

TEST_F(RepeaterTailTest, CarrierWithinTheTailCancelsItAndItsCourtesyTone) {
  Make();
  Hear(5000, 2000);
  Quiet(500);  // the tail runs; its courtesy tone is due at drop + 800
  Hear(5000, 2000);
  EXPECT_FALSE(St().tail_running);
  const std::vector<int16_t> second = PlayedBetween(kDrop + 400, kDrop + 2300);
  EXPECT_EQ(PitchHz(second), 0.0);  // no tone: only the constant carrier
  Quiet(8000);
  EXPECT_EQ(ptt_.changes.size(), 2u);  // one key-up for both
}

TEST_F(RepeaterTailTest, ReceiverTimeOutSendsTimeoAndClearsAtTheNextDrop) {
  Make([](StationSettings& s) { s.MaxTransmissionTime = 3; });
  Hear(5000, 6000);
  EXPECT_TRUE(St().timed_out);
  EXPECT_TRUE(kept_log_.Has(Severity::kWarning, "Receiver timed out."));
  EXPECT_TRUE(St().channel_busy[kCwChannel]);  // "TIMEO"
  // Nothing heard after the time-out is repeated (the mixer's latency and
  // the CW aside).
  EXPECT_EQ(CountEqual(PlayedBetween(3500, 6000), 5000), 0);
  EXPECT_LT(CountEqual(PlayedBetween(0, 3000), 5000), 31 * kBlockSamples);
  EXPECT_GE(CountEqual(PlayedBetween(0, 3000), 5000), 25 * kBlockSamples);
  const uint64_t tail_started = St().tail_start;
  Quiet(300);
  EXPECT_FALSE(St().timed_out);
  EXPECT_TRUE(kept_log_.Has(Severity::kInformation,
                            "Receiver timeout cleared and reset."));
  EXPECT_EQ(St().tail_start, tail_started);  // the drop starts no new tail
  Quiet(8000);
  EXPECT_FALSE(St().keyed);
  // The next transmission is an ordinary one.
  const uint64_t again = Now();
  Hear(5000, 1000);
  EXPECT_TRUE(St().keyed);
  EXPECT_FALSE(St().timed_out);
  EXPECT_GT(CountEqual(PlayedBetween(again, Now()), 5000), 0);
}

TEST_F(RepeaterTailTest, TimeOutWithAControlLineHoldsUntilTheLineDrops) {
  Make([](StationSettings& s) {
    s.MaxTransmissionTime = 2;
    s.RXControl = 1;
  });
  dtmf_.digits = "*1";
  PortStatus(1, 0x80);
  loop_.RunFor(2500);
  EXPECT_TRUE(St().timed_out);
  // The time-out ran the pending digits, as a drop does.
  EXPECT_EQ(dtmf_.dispatched, (std::vector<std::string>{"*1"}));
  PortStatus(1, 0x80 | 0x10);  // another line changes: still no carrier
  EXPECT_FALSE(St().carrier);
  PortStatus(1, 0);
  EXPECT_FALSE(St().timed_out);
  EXPECT_TRUE(kept_log_.Has("Receiver timeout cleared and reset."));
}

TEST_F(RepeaterTailTest, NoTimeOutWithoutMaxTransmissionTime) {
  Make([](StationSettings& s) { s.MaxTransmissionTime = 0; });
  Hear(5000, 120'000);
  EXPECT_FALSE(St().timed_out);
  EXPECT_TRUE(St().keyed);
  EXPECT_FALSE(kept_log_.Has("timed out"));
}

TEST_F(RepeaterTailTest, SimplexReplayThenHangThenThumpWindow) {
  Make([](StationSettings& s) {
    s.Simplex = 1;
    s.TailTimer = 1;
  });
  Hear(4000, 1000);
  EXPECT_FALSE(St().keyed);
  Quiet(1200);  // tail ends at drop + 1 s: key-up and replay
  EXPECT_TRUE(St().keyed);
  EXPECT_TRUE(St().channel_busy[kRxChannel]);
  // While the replay runs the receiver is ignored: not recorded, no carrier.
  Hear(7000, 500);
  EXPECT_FALSE(St().carrier);
  // The replay (1 s), the channel's 1.2 s hang, then the unkey.
  for (int i = 0; i < 40 && St().keyed; ++i) Quiet(100);
  ASSERT_FALSE(St().keyed);
  const uint64_t unkey = ptt_.changes.back().at_ms;
  EXPECT_GT(unkey, 2100u + 1000 + 1200);
  EXPECT_EQ(CountEqual(Played(), 4000), 10 * kBlockSamples);
  EXPECT_EQ(CountEqual(Played(), 7000), 0);
  // The thump window: 800 ms after the unkey the receiver is ignored.
  ASSERT_LT(Now(), unkey + 300);
  loop_.RunFor(unkey + 300 - Now());
  Hear(9000, 100);
  EXPECT_FALSE(St().carrier);
  loop_.RunFor(unkey + 900 - Now());
  Hear(9000, 100);
  EXPECT_TRUE(St().carrier);
}

TEST_F(RepeaterTailTest, SimplexAutopatchPollOpensAGapForTheUser) {
  Make([](StationSettings& s) {
    s.RepeaterMode = 2;
    s.Simplex = 1;
    s.RXControl = 1;
    s.SimPatchPollInterval = 1000;
    s.SimPatchPollDuration = 50;
  });
  patch_.state = 3;  // a call in progress holds the transmitter
  ctl_->UpdateTransmitter();
  ASSERT_TRUE(St().keyed);
  ptt_.changes.clear();
  loop_.RunFor(2000);
  EXPECT_EQ(ptt_.changes,
            (std::vector<PttChange>{
                {1000, false}, {1050, true}, {2000, false}, {2050, true}}));
  // A carrier that comes in the gap leaves the transmitter off.
  const uint64_t next_gap = (Now() / 1000 + 1) * 1000;
  loop_.PostDelayed(static_cast<uint32_t>(next_gap + 20 - Now()),
                    [this] { loop_.Post(WM_PORT_STATUS, 1, 0x80); });
  loop_.RunFor(1500);
  EXPECT_FALSE(St().keyed);
  EXPECT_TRUE(St().carrier);
}

TEST_F(RepeaterTailTest, TickTogglesTheHeartbeatAndResetsAStalePatch) {
  Make([](StationSettings& s) { s.TXHeartbeatPin = 1; });
  patch_.state = 1;  // Ready, since tick 0
  ctl_->UpdateTransmitter();
  loop_.RunFor(15'000 - Now());
  EXPECT_EQ(patch_.state, 1);
  EXPECT_TRUE(St().keyed);
  loop_.RunFor(100);  // more than 15 s
  EXPECT_EQ(patch_.calls, (std::vector<std::string>{"reset"}));
  EXPECT_TRUE(kept_log_.Has(Severity::kInformation, "Autopatch: Reset"));
  EXPECT_FALSE(St().keyed);
  EXPECT_EQ(ptt_.heartbeats, 151);  // one per tick
}

TEST_F(RepeaterTailTest, ConnectedPatchIsClosedAfterApTimeout) {
  Make([](StationSettings& s) { s.APTimeout = 10; });
  patch_.state = 3;
  ctl_->RestartCarrierStart();
  loop_.RunFor(10'000);
  EXPECT_TRUE(patch_.calls.empty());
  loop_.RunFor(200);
  EXPECT_EQ(patch_.calls, (std::vector<std::string>{"close"}));
  EXPECT_TRUE(kept_log_.Has(Severity::kWarning, "Autopach: Timed out"));
}

}  // namespace
}  // namespace bw
