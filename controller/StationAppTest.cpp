#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "audio/CwGenerator.h"
#include "audio/WavFile.h"
#include "controller/SimulatedRadio.h"
#include "controller/StationApp.h"
#include "link/testing/FakeModemLines.h"
#include "platform/VirtualTimeLoop.h"
#include "platform/serial/ConsolePorts.h"
#include "platform/serial/TtyModemLines.h"
#include "platform/serial/testing/PtyPair.h"
#include "platform/testing/LogRecorder.h"
#include "platform/testing/SettingsScratch.h"

namespace bw {

namespace {

using Layout = SimulatedRadio::Layout;

// The station on the simulated radio in virtual time, its control lines
// on a fake line set unless a test gives others.
class StationAppTest : public ::testing::Test {
 protected:
  StationAppTest() {
    StationSettings record(scratch_.MakeFolders());
    record.SetDefaults();
    record.Callsign = "N0CALL";
    record.RepeaterMode = 1;  // "Repeater"
    record.Simplex = 0;
    record.TXControl = 2;
    owner_ = std::make_unique<SettingsOwner>(std::move(record));
  }
  ~StationAppTest() override {
    station_.reset();
    radio_.reset();
  }

  StationSettings& Change() {
    // Set-up of a test, before the station exists: no changed flag needed.
    return const_cast<StationSettings&>(owner_->Settings());
  }

  // Makes the radio and the station; `cards` are tried first as sound
  // devices (falling back to the radio), `lines` opens the control lines
  // (with `radio_lines`, the radio's own).
  void Make(std::vector<WaveDeviceInfo> cards = {}, LineOpener lines = {},
            bool radio_lines = false) {
    radio_ = std::make_unique<SimulatedRadio>(
        loop_, owner_->Settings().SampleRate, Layout::kWholeTime, rx_path_,
        scratch_.Root() + "/tx.wav", scratch_.Root() + "/ptt.txt");
    StationDevices devices{
        AlsaTransmitters(
            std::move(cards), [this] { return radio_->MakeTransmitter(); },
            radio_->TransmitterPath()),
        radio_->Receivers(),
        radio_lines ? radio_->Lines()
        : lines     ? lines
                    : lines_.Opener(),
        radio_.get()};
    station_ =
        std::make_unique<StationApp>(loop_, log_, *owner_, std::move(devices));
  }

  void Start() {
    station_->Initialise();
    station_->PostStartUpStep();
    loop_.RunFor(10);
  }

  // Closes the station at `ms` and returns what went on the air.
  std::vector<int16_t> CloseAt(uint64_t ms) {
    loop_.RunFor(ms - loop_.Elapsed());
    station_->Close();
    radio_->Finish(static_cast<int64_t>(ms));
    Result<WavContents> wav = ReadWavFile(radio_->TransmitterPath());
    if (!wav.IsOk()) {
      ADD_FAILURE() << "the simulated transmitter wrote no file";
      return {};
    }
    return wav->samples;
  }

  std::string Timeline() const {
    return SettingsScratch::Read(radio_->TimelinePath());
  }

  // A recording of `seconds` with a loud 800 Hz tone from `from` to `to`.
  void RecordReceiver(double seconds, double from, double to) {
    const int rate = owner_->Settings().SampleRate;
    std::vector<int16_t> samples(static_cast<size_t>(seconds * rate));
    for (size_t i = static_cast<size_t>(from * rate);
         i < static_cast<size_t>(to * rate); ++i) {
      samples[i] = static_cast<int16_t>(
          12000 * std::sin(2 * M_PI * 800 * static_cast<double>(i) / rate));
    }
    rx_path_ = scratch_.Root() + "/rx.wav";
    ASSERT_TRUE(WriteWavFile(rx_path_, rate, samples).IsOk());
  }

  SettingsScratch scratch_;
  VirtualTimeLoop loop_;
  ActivityLog log_{loop_};
  LogRecorder kept_{log_};
  FakeLineState lines_;
  std::unique_ptr<SettingsOwner> owner_;
  std::string rx_path_;
  std::unique_ptr<SimulatedRadio> radio_;
  std::unique_ptr<StationApp> station_;
};

TEST_F(StationAppTest, StartsUpFromTheLoopAndClosesInOrder) {
  Make();
  station_->Initialise();
  EXPECT_EQ((std::vector<std::string>{"I: CW module configured",
                                      "I: Transmitter control configured"}),
            kept_.Lines());
  station_->PostStartUpStep();
  EXPECT_FALSE(station_->Started());  // the start-up step runs from the loop
  loop_.RunFor(10);
  ASSERT_TRUE(station_->Started());
  EXPECT_TRUE(kept_.Has(Severity::kInformation, "Application started"));
  EXPECT_EQ("I: Application started", kept_.Lines().back());
  EXPECT_TRUE(station_->TransmitMixer().IsRunning());
  EXPECT_TRUE(station_->Receiver().IsOpen());
  EXPECT_TRUE(station_->TransmitterPort().IsOpen());

  station_->Close();
  EXPECT_FALSE(station_->TransmitMixer().IsRunning());
  EXPECT_FALSE(station_->Receiver().IsOpen());
  EXPECT_FALSE(station_->TransmitterPort().IsOpen());
  station_->Close();  // harmless twice
  // A run that was never started up closes as well.
  loop_.RunFor(5000);
  EXPECT_EQ(1, kept_.Count(Severity::kInformation, "Application started"));
}

TEST_F(StationAppTest, FallsBackToTheSimulatedRadioWhenNoCardOpens) {
  Change().TXAudioDevice = 5;  // not in the list: no such device
  Make({{"default", "a card"}});
  Start();
  ASSERT_TRUE(station_->Started());
  EXPECT_TRUE(station_->TransmitsOnSimulatedRadio());
  EXPECT_TRUE(kept_.Has(
      Severity::kError,
      "Cannot start output audio mixer (There is no sound device number 5)"));
  EXPECT_TRUE(kept_.Has(Severity::kWarning, radio_->TransmitterPath()));
}

TEST_F(StationAppTest, ATransmissionKeysThePortAndTheSimulatedTransmitter) {
  RecordReceiver(20, 1.0, 4.0);
  Make();
  Start();
  const std::vector<int16_t> sent = CloseAt(20'000);

  // The PTT went to the port's keying pins (RTS, then DTR) and back.
  const std::vector<LineWrite> writes = lines_.Writes();
  const std::vector<LineWrite> keyed = {{OutputLine::kRts, true},
                                        {OutputLine::kDtr, true},
                                        {OutputLine::kRts, false},
                                        {OutputLine::kDtr, false}};
  EXPECT_TRUE(std::search(writes.begin(), writes.end(), keyed.begin(),
                          keyed.end()) != writes.end());

  // And to the simulated transmitter: one key-up after the receiver
  // opened, one unkey after the tail; nothing on the air outside them.
  double key = 0, unkey = 0;
  ASSERT_EQ(
      2, std::sscanf(Timeline().c_str(), "%lf\tkey\n%lf\tunkey", &key, &unkey))
      << Timeline();
  EXPECT_GT(key, 1.0);
  EXPECT_LT(key, 1.5);
  EXPECT_GT(unkey, 4.0 + 0.5);
  const int rate = owner_->Settings().SampleRate;
  ASSERT_EQ(static_cast<size_t>(20 * rate), sent.size());
  for (size_t i = 0; i < sent.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    if (t < key || t >= unkey) {
      ASSERT_EQ(0, sent[i]) << "at " << t << " s";
    }
  }
  // The repeated tone is there, at the RX channel's unity gain.
  int16_t peak = 0;
  for (size_t i = 2 * rate; i < static_cast<size_t>(3 * rate); ++i)
    peak = std::max(peak, sent[i]);
  EXPECT_GT(peak, 11000);
}

TEST_F(StationAppTest, TheIdentificationAtKeyUpIsTheCallsignInCw) {
  // Carrier from the receiver's control line, silence on the receiver:
  // what goes out is the identification alone.
  Change().RXControl = 3;
  Change().RXControlPin = 0;  // CD
  Change().Speed = 10;
  Change().Pitch = 600;
  Change().Level1 = -100;
  Change().CourtesyTone = 0;  // it would sound over the CW
  Change().AGC = 0;
  Make({}, {}, true);
  Start();
  radio_->ScheduleCarrier({{1000, true}, {1500, false}}, 3, 0x80);
  const std::vector<int16_t> sent = CloseAt(30'000);

  CwGenerator reference(loop_);
  reference.Configure(10, 600, 3000, owner_->Settings().SampleRate);
  const std::vector<int16_t> cw = reference.Render(" N0CALL");
  ASSERT_FALSE(cw.empty());
  // The CW is there whole, sample for sample, at the CW channel's gain 1.
  const auto found =
      std::search(sent.begin(), sent.end(), cw.begin() + 1000, cw.end() - 1000);
  EXPECT_TRUE(found != sent.end());
  EXPECT_NE(std::string::npos, Timeline().find("\tkey"));
}

TEST_F(StationAppTest, TheConsoleIsNeverOpenedAndTheStationStillRuns) {
  const std::string list = scratch_.Root() + "/active";
  SettingsScratch::Write(list, "tty0 ttyS0\n");
  Change().TXControl = 1;  // COM1: /dev/ttyS0, the console here
  Make({}, RefuseConsoles(lines_.Opener(), list));
  Start();
  EXPECT_TRUE(lines_.Opened().empty());
  EXPECT_TRUE(
      kept_.Has(Severity::kError, "COM1 is the system console (/dev/ttyS0)"));
  EXPECT_TRUE(station_->Started());
}

TEST_F(StationAppTest, ClosingWhileKeyedUnkeysEverything) {
  RecordReceiver(10, 0.5, 10);
  Make();
  Start();
  loop_.RunFor(3000);
  ASSERT_TRUE(station_->Controller().State().keyed);
  CloseAt(4000);
  EXPECT_FALSE(lines_.IsOpen());
  const std::vector<LineWrite> writes = lines_.Writes();
  ASSERT_GE(writes.size(), 2u);
  EXPECT_FALSE(writes[writes.size() - 1].on);
  EXPECT_FALSE(writes[writes.size() - 2].on);
  const std::string timeline = Timeline();
  EXPECT_EQ("unkey\n", timeline.substr(timeline.size() - 6));
}

// The carrier through the receiver's real ControlLinePort: its monitor
// thread reads the lines and posts WM_PORT_STATUS to the station's loop.
TEST_F(StationAppTest, TheCarrierLineKeysAndDropsTheTransmitter) {
  Change().TXControl = 0;
  Change().RXControl = 3;
  Change().RXControlPin = 1;  // CTS
  Make();
  Start();
  ASSERT_TRUE(station_->ReceiverPort().MonitorRunning());
  // Waits (in real time, for the monitor thread) until the controller
  // has seen the carrier as `on`.
  auto carrier_reaches = [this](bool on) {
    const auto give_up =
        std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (station_->Controller().State().carrier != on &&
           std::chrono::steady_clock::now() < give_up) {
      loop_.Settle();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return station_->Controller().State().carrier == on;
  };
  lines_.SetStatus(0x10);  // CTS up
  ASSERT_TRUE(carrier_reaches(true));
  loop_.RunFor(2000);
  EXPECT_TRUE(station_->Controller().State().keyed);
  lines_.SetStatus(0);
  ASSERT_TRUE(carrier_reaches(false));
  loop_.RunFor(10'000);  // the tail
  EXPECT_FALSE(station_->Controller().State().keyed);
  const std::string timeline = Timeline();
  EXPECT_NE(std::string::npos, timeline.find("\tkey\n")) << timeline;
  EXPECT_NE(std::string::npos, timeline.find("\tunkey\n")) << timeline;
}

// A port of the Ports settings is opened through its device, here a
// pseudo-terminal with the real lines (which a pty does not have: the
// keying writes fail, and the station keys its transmitter all the same).
TEST_F(StationAppTest, APortOfThePortsSettingsOpensItsDevice) {
  PtyPair pty;
  ASSERT_TRUE(pty.IsOpen());
  Change().TXControl = 4;
  Change().Ports["COM4"] = pty.SlavePath();
  RecordReceiver(10, 0.5, 2.0);
  Make({}, RefuseConsoles(OpenTtyModemLines));
  Start();
  EXPECT_TRUE(station_->TransmitterPort().IsOpen());
  EXPECT_EQ(4, station_->TransmitterPort().PortNumber());
  loop_.RunFor(1500);
  EXPECT_TRUE(station_->Controller().State().keyed);
  CloseAt(10'000);
  EXPECT_FALSE(station_->TransmitterPort().IsOpen());
  EXPECT_NE(std::string::npos, Timeline().find("\tkey\n"));
}

}  // namespace

}  // namespace bw
