#include <gtest/gtest.h>

#include <cmath>

#include "audio/CwGenerator.h"
#include "audio/WavFile.h"
#include "controller/StationApp.h"
#include "platform/ActivityLog.h"
#include "platform/VirtualTimeLoop.h"
#include "platform/testing/LogRecorder.h"
#include "platform/testing/TempFolder.h"
#include "platform/wave/FileWaveOut.h"

namespace bw {

namespace {

class StationAppTest : public ::testing::Test {
 protected:
  StationAppTest() {
    Environment env{{"HOME", dir_.path()},
                    {"XDG_DATA_HOME", dir_.File("data")},
                    {"XDG_CONFIG_HOME", dir_.File("config")}};
    settings_ = std::make_unique<StationSettings>(Folders(env, dir_.path()));
    settings_->SetDefaults();
    settings_->Callsign = "N0CALL";
    tx_path_ = dir_.File("tx.wav");
  }

  WaveOutFactory::SimulatedMaker SimulatedTx() const {
    return [path = tx_path_] { return std::make_unique<FileWaveOut>(path); };
  }

  // Runs the station on the simulated radio for `ms` of virtual time and
  // returns what it transmitted.
  // With `cards`, the station first tries those as its sound devices.
  std::vector<int16_t> Transmit(uint64_t ms,
                                std::vector<WaveDeviceInfo> cards = {}) {
    {
      StationApp station(
          loop_, log_, *settings_,
          AlsaTransmitters(std::move(cards), SimulatedTx(), tx_path_),
          AlsaReceivers({}, rx_path_));
      loop_.SetHandler([&station](const Message& m) { station.OnMessage(m); });
      EXPECT_TRUE(station.Start());
      loop_.RunFor(ms);
      station.Stop();
      loop_.SetHandler(nullptr);
    }
    Result<WavContents> wav = ReadWavFile(tx_path_);
    if (!wav.IsOk()) {
      ADD_FAILURE() << "the simulated transmitter wrote no file";
      return {};
    }
    EXPECT_EQ(wav->rate, settings_->SampleRate);
    return wav->samples;
  }

  TempFolder dir_{"station"};
  VirtualTimeLoop loop_;
  ActivityLog log_{loop_};
  LogRecorder kept_{log_};
  std::unique_ptr<StationSettings> settings_;
  std::string tx_path_;
  std::string rx_path_;  // the simulated receiver's recording ("" silence)
};

TEST_F(StationAppTest, IdentifiesInCwOnTheSimulatedRadioWhenNoCardOpens) {
  settings_->TXAudioDevice = 5;  // not in the list: no such device
  const std::vector<int16_t> sent = Transmit(10'000, {{"default", "a card"}});

  CwGenerator reference(loop_);
  reference.Configure(20, 1000, 3000, 11025);
  const std::vector<int16_t> cw = reference.Render(" N0CALL");
  // The mixer applies the CW channel's gain (Level1 -67: 0.67), truncating.
  std::vector<int16_t> expected(cw.size());
  for (size_t i = 0; i < cw.size(); ++i)
    expected[i] = static_cast<int16_t>(std::trunc(cw[i] * 0.67));

  const size_t start = 5 * 1102;  // three blocks queued at open, two passes
  ASSERT_GE(sent.size(), start + expected.size());
  for (size_t i = 0; i < start; ++i) ASSERT_EQ(sent[i], 0) << i;
  EXPECT_TRUE(
      std::equal(expected.begin(), expected.end(), sent.begin() + start));
  for (size_t i = start + expected.size(); i < sent.size(); ++i)
    ASSERT_EQ(sent[i], 0) << i;
  // Ten seconds of station time, give or take the blocks still queued.
  EXPECT_NEAR(sent.size() / 11025.0, 10.0, 0.35);

  ASSERT_GE(kept_.Messages().size(), 3u);
  EXPECT_EQ(kept_.Messages()[0], "CW module configured");
  EXPECT_EQ(
      kept_.Messages()[1],
      "Cannot start output audio mixer (There is no sound device number 5)");
  EXPECT_NE(kept_.Messages()[2].find(tx_path_), std::string::npos);
}

TEST_F(StationAppTest, CwSettingsShapeWhatIsSent) {
  settings_->Speed = 10;
  settings_->Pitch = 600;
  settings_->Level1 = -100;
  settings_->SampleRate = 8000;
  settings_->Callsign = "E";
  const std::vector<int16_t> sent = Transmit(3000);
  CwGenerator reference(loop_);
  reference.Configure(10, 600, 3000, 8000);
  const std::vector<int16_t> expected = reference.Render(" E");
  const size_t start = 5 * 800;
  ASSERT_GE(sent.size(), start + expected.size());
  EXPECT_TRUE(
      std::equal(expected.begin(), expected.end(), sent.begin() + start));
}

TEST_F(StationAppTest, HearsTouchToneKeysOnTheSimulatedReceiver) {
  // Half a second of silence, 200 ms of "5" (770 + 1336 Hz), silence.
  std::vector<int16_t> recording(11025 * 2, 0);
  for (int i = 0; i < 2205; ++i) {
    const double t = i / 11025.0;
    recording[5512 + i] = static_cast<int16_t>(
        8000 * (std::sin(2 * M_PI * 770 * t) + std::sin(2 * M_PI * 1336 * t)));
  }
  rx_path_ = dir_.File("rx.wav");
  ASSERT_TRUE(WriteWavFile(rx_path_, 11025, recording).IsOk());
  Transmit(3000);
  int heard = 0;
  for (const std::string& m : kept_.Messages())
    heard += m == "DTMF key heard on the receiver: 5";
  EXPECT_EQ(heard, 1);
}

}  // namespace

}  // namespace bw
