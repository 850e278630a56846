// The receiver side of the controller: VOX, the carrier from a control
// line, the two paths of the receiver to the transmitter, the telephone
// line's audio, and what a carrier change sets going.
#include <gtest/gtest.h>

#include <functional>

#include "audio/AudioCapture.h"
#include "controller/testing/RepeaterFixture.h"

namespace bw {
namespace {

class RepeaterReceiveTest : public RepeaterFixture {};

struct VoxCase {
  const char* what;
  int vox_delay;
  std::vector<bool> carrier_after;  // after the loud block, then quiet ones
};

TEST_F(RepeaterReceiveTest,
       VoxHoldsTheCarrierForVoxDelayAfterTheLastLoudBlock) {
  const VoxCase cases[] = {
      {"default 100 ms", 100, {true, true, false, false}},
      {"250 ms", 250, {true, true, true, false}},
      {"no hold", 0, {true, false, false, false}},
  };
  for (const VoxCase& c : cases) {
    SCOPED_TRACE(c.what);
    Remake([&](StationSettings& s) { s.VoxDelay = c.vox_delay; });
    std::vector<bool> seen;
    Hear(5000, 100);
    seen.push_back(St().carrier);
    for (int i = 0; i < 3; ++i) {
      Quiet(100);
      seen.push_back(St().carrier);
    }
    EXPECT_EQ(seen, c.carrier_after);
  }
}

TEST_F(RepeaterReceiveTest, VoxThresholdIsAbovePeakNotAtIt) {
  Make([](StationSettings& s) { s.VoxLevel = 1000; });
  Hear(1000, 300);
  EXPECT_FALSE(St().carrier);
  Hear(-1001, 100);  // the peak is of absolute values
  EXPECT_TRUE(St().carrier);
}

TEST_F(RepeaterReceiveTest, SilenceAtStartIsNoCarrier) {
  // The first blocks come within VoxDelay of tick 0: no block was ever
  // loud, so there is nothing to hold.
  Make();
  Quiet(100);
  EXPECT_FALSE(St().carrier);
  EXPECT_TRUE(ptt_.changes.empty());
}

struct PinCase {
  int pin;
  uint32_t carrier_bit;
};

TEST_F(RepeaterReceiveTest, ControlLinePinSelectsTheCarrierBit) {
  constexpr PinCase kPins[] = {{0, 0x80}, {1, 0x10}, {2, 0x20}};
  for (const PinCase& c : kPins) {
    SCOPED_TRACE(c.pin);
    Remake([&](StationSettings& s) {
      s.RXControl = 2;
      s.RXControlPin = c.pin;
    });
    PortStatus(2, 0xF0 & ~c.carrier_bit);  // every other line up
    EXPECT_FALSE(St().carrier);
    PortStatus(1, c.carrier_bit);  // another port
    EXPECT_FALSE(St().carrier);
    PortStatus(2, c.carrier_bit);
    EXPECT_TRUE(St().carrier);
    EXPECT_TRUE(St().keyed);
    Hear(0, 500);  // the audio level no longer decides
    EXPECT_TRUE(St().carrier);
    PortStatus(2, 0);
    EXPECT_FALSE(St().carrier);
    EXPECT_TRUE(St().tail_running);
  }
}

TEST_F(RepeaterReceiveTest, ControlLineCarrierKeysAfterTheSettle) {
  Make([](StationSettings& s) { s.RXControl = 1; });
  PortStatus(1, 0x80);
  // The key-up waited 300 ms, dispatching what came meanwhile.
  EXPECT_EQ(ptt_.changes, (std::vector<PttChange>{{0, true}}));
  EXPECT_EQ(Now(), 300u);
}

TEST_F(RepeaterReceiveTest, CarrierThatDropsDuringTheKeyUpSettleStillEnds) {
  Make([](StationSettings& s) { s.RXControl = 1; });
  loop_.PostDelayed(100, [this] { loop_.Post(WM_PORT_STATUS, 1, 0); });
  PortStatus(1, 0x80);  // keys, and the drop arrives within the settle
  EXPECT_FALSE(St().carrier);
  loop_.RunFor(6000);
  EXPECT_FALSE(St().keyed);
  EXPECT_EQ(ptt_.changes.size(), 2u);
}

// A seam that hands the controller another block while it is still busy
// with one (as a seam that dispatches messages could).
class NestingAnnouncements final : public AnnouncementSeam {
 public:
  void UpdateActivity(bool carrier) override {
    if (carrier && nest) nest();
  }
  std::function<void()> nest;
};

TEST_F(RepeaterReceiveTest, BlockHandedOverInsideAnotherLeavesTheFirstIntact) {
  Make();
  NestingAnnouncements nesting;
  const std::vector<std::byte> inner = Constant(7, kBlockSamples);
  nesting.nest = [&] {
    ctl_->OnAudioBlock(0, inner.data(), static_cast<int>(inner.size()));
  };
  ctl_->SetAnnouncements(&nesting);
  Hear(5000, 100);  // the carrier rises, the seam hands over its block
  ctl_->SetAnnouncements(nullptr);
  loop_.RunFor(1000);
  EXPECT_EQ(CountEqual(Played(), 5000), kBlockSamples);
  EXPECT_EQ(CountEqual(Played(), 7), kBlockSamples);
}

struct PathCase {
  const char* what;
  int process_rx_audio;
  bool line_present;
  bool through_mixer;
  std::vector<std::string> line_calls;
  int warnings;
};

TEST_F(RepeaterReceiveTest, ReceiverReachesTheTransmitterOnOneOfTwoPaths) {
  const PathCase cases[] = {
      {"sound card's receiver line",
       0,
       true,
       false,
       {"open 80", "mute 0", "open 80", "mute 0"},
       0},
      {"no receiver line: through the mixer, one warning",
       0,
       false,
       true,
       {},
       1},
      {"ProcessRXAudio with a line", 1, true, true, {}, 0},
      {"ProcessRXAudio without a line", 1, false, true, {}, 0},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.what);
    FakeReceiverLine line;
    line.present = c.line_present;
    receiver_line_ = &line;
    Remake([&](StationSettings& s) {
      s.ProcessRXAudio = c.process_rx_audio;
      s.TailTimer = 0;
    });
    const uint64_t start = Now();
    for (int transmission = 0; transmission < 2; ++transmission) {
      Hear(6000, 1000);
      Quiet(1000);
    }
    EXPECT_EQ(CountEqual(PlayedBetween(start, Now()), 6000) > 0,
              c.through_mixer);
    // Opened at each rise (LevelRX -80: 80 %), muted at each drop.
    EXPECT_EQ(line.calls, c.line_calls);
    EXPECT_EQ(kept_log_.Count(Severity::kWarning, "no receiver line"),
              c.warnings);
    ctl_->SetReceiverLine(nullptr);
    receiver_line_ = nullptr;
  }
}

TEST_F(RepeaterReceiveTest, NoWarningWhereTheReceiverIsNeverRepeated) {
  const struct {
    const char* what;
    int mode, simplex;
  } cases[] = {{"Simplex Repeater", 1, 1},
               {"Simplex Autopatch", 2, 1},
               {"Announcement Machine", 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Remake([&](StationSettings& s) {
      s.RepeaterMode = c.mode;
      s.Simplex = c.simplex;
    });
    Hear(5000, 1000);
    Quiet(500);
    EXPECT_FALSE(kept_log_.Has("no receiver line"));
  }
}

TEST_F(RepeaterReceiveTest, TimedOutReceiverKeepsItsLineMuted) {
  FakeReceiverLine line;
  receiver_line_ = &line;
  Make([](StationSettings& s) { s.MaxTransmissionTime = 1; });
  Hear(6000, 2000);
  EXPECT_EQ(line.calls, (std::vector<std::string>{"open 80", "mute 0"}));
  EXPECT_EQ(view_.receiver.back(), true);  // the indicator still follows
}

TEST_F(RepeaterReceiveTest, CarrierDropRunsTheCollectedDigits) {
  Make();
  struct DigitCase {
    const char* digits;
    bool assigned;
    bool logged;
  } cases[] = {{"*", true, false}, {"#99", false, true}, {"", false, false}};
  for (const DigitCase& c : cases) {
    SCOPED_TRACE(c.digits);
    kept_log_.Clear();
    dtmf_.dispatched.clear();
    dtmf_.assigned = c.assigned;
    Hear(5000, 500);
    dtmf_.digits = c.digits;
    Quiet(300);
    EXPECT_EQ(dtmf_.dispatched.size(), std::string(c.digits).empty() ? 0u : 1u);
    EXPECT_EQ(kept_log_.Has(Severity::kInformation,
                            std::string("Ignoring unassigned DTMF sequence: ") +
                                c.digits),
              c.logged);
    Quiet(6000);
  }
}

TEST_F(RepeaterReceiveTest, AnnouncementMachineKeepsNoSimplexRecording) {
  // The untouched default record: RepeaterMode 0 with Simplex 1. Blocks
  // heard while the recorder runs would go to a store never replayed.
  Make([](StationSettings& s) {
    s.RepeaterMode = 0;
    s.Simplex = 1;
  });
  ctl_->SetRecorderBusy(true);
  Hear(5000, 3000);
  EXPECT_EQ(ctl_->Store().RecordedBytes(), 0u);
  EXPECT_EQ(ctl_->Store().Queue().QueuedBytes(), 0u);
}

TEST_F(RepeaterReceiveTest, SimplexRecordingStopsAtItsLimit) {
  Make([](StationSettings& s) {
    s.Simplex = 1;
    s.MaxTransmissionTime = 0;
  });
  ctl_->Store().SetLimit(5 * kBlock);
  Hear(5000, 1000);
  EXPECT_EQ(ctl_->Store().RecordedBytes(), size_t(5 * kBlock));
}

TEST_F(RepeaterReceiveTest,
       TelephoneAudioGoesOnAirOnlyDuringACallWithoutCarrier) {
  Make([](StationSettings& s) { s.APOutAGC = 0; });
  const std::vector<std::byte> phone = Constant(1234, kBlockSamples);
  auto from_phone = [&](int ms) {
    for (int t = 0; t < ms; t += 100) {
      ctl_->OnAudioBlock(AudioCapture::kTelephone, phone.data(),
                         static_cast<int>(phone.size()));
      loop_.RunFor(100);
    }
  };
  from_phone(500);  // no call
  EXPECT_EQ(CountEqual(Played(), 1234), 0);
  patch_.state = 3;
  from_phone(500);
  EXPECT_GT(CountEqual(Played(), 1234), 0);
}

TEST_F(RepeaterReceiveTest, CarrierDuringACallSwitchesThePatch) {
  Make();
  patch_.state = 3;
  Hear(5000, 200);
  Quiet(300);
  EXPECT_EQ(patch_.calls,
            (std::vector<std::string>{"half-duplex on", "half-duplex off"}));
}

}  // namespace
}  // namespace bw
