#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "audio/WavFile.h"
#include "controller/DryRun.h"
#include "platform/testing/TempFolder.h"

namespace bw {

namespace {

constexpr int kRate = 11025;

// A repeater (N0CALL) with the default tail (5 s), courtesy tone (500 Hz,
// 100 ms, 800 ms after the carrier drops) and CW identification (20 wpm,
// 1000 Hz), the carrier from the receiver's audio.
constexpr char kRepeater[] =
    "ConfigVer = 2\n"
    "Callsign = \"N0CALL\"\n"
    "RepeaterMode = 1\n"
    "Simplex = 0\n"
    "TXControl = 0\n";

struct PttChange {
  double at;
  bool key;
};

std::vector<PttChange> ReadPtt(const std::string& path) {
  std::vector<PttChange> changes;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    const size_t tab = line.find('\t');
    EXPECT_NE(std::string::npos, tab) << line;
    if (tab == std::string::npos) continue;
    // Three decimals, as the file promises.
    EXPECT_EQ(3u, tab - line.find('.') - 1) << line;
    const std::string what = line.substr(tab + 1);
    EXPECT_TRUE(what == "key" || what == "unkey") << line;
    changes.push_back({std::stod(line.substr(0, tab)), what == "key"});
  }
  return changes;
}

// The pitch of samples [from, from + n) by counting zero crossings.
double Pitch(const std::vector<int16_t>& s, size_t from, size_t n) {
  int crossings = 0;
  for (size_t i = from + 1; i < from + n && i < s.size(); ++i)
    crossings += (s[i - 1] < 0) != (s[i] < 0);
  return crossings * kRate / (2.0 * static_cast<double>(n));
}

int16_t Peak(const std::vector<int16_t>& s, size_t from, size_t n) {
  int peak = 0;
  for (size_t i = from; i < from + n && i < s.size(); ++i)
    peak = std::max(peak, std::abs(static_cast<int>(s[i])));
  return static_cast<int16_t>(peak);
}

// What multimon-ng's CW decoder reads in `samples`, after a CW filter
// around 1000 Hz (as a listener's receiver would have); "" when it is not
// installed.
std::string DecodeCw(const TempFolder& dir, const std::vector<int16_t>& s) {
  if (std::system("command -v multimon-ng >/dev/null && command -v sox "
                  ">/dev/null") != 0) {
    return "";
  }
  const std::string wav = dir.File("cw.wav");
  EXPECT_TRUE(WriteWavFile(wav, kRate, s).IsOk());
  const std::string command = "sox " + wav +
                              " -t raw -r 22050 -e signed -b 16 -c 1 - sinc "
                              "800-1200 2>/dev/null | multimon-ng -q -t raw "
                              "-a MORSE_CW - 2>/dev/null";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return "";
  std::string text;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
  ::pclose(pipe);
  return text;
}

bool HasEntries(const std::string& folder) {
  std::error_code error;
  return !std::filesystem::is_empty(folder, error) && !error;
}

class DryRunTest : public ::testing::Test {
 protected:
  DryRunTest() {
    TempFolder::Write(dir_.File("settings.conf"), kRepeater);
    options_.settings_path = dir_.File("settings.conf");
    options_.receiver_path = dir_.File("rx.wav");
    options_.out_dir = dir_.File("out");
    options_.start_clock = 1'700'000'000;
  }

  // The receiver hears `bursts` (start, end in seconds) of a 300 Hz voice
  // stand-in, in a recording of `seconds`.
  void Record(double seconds, std::vector<std::pair<double, double>> bursts) {
    std::vector<int16_t> samples(static_cast<size_t>(seconds * kRate));
    for (auto [from, to] : bursts) {
      for (size_t i = static_cast<size_t>(from * kRate);
           i < static_cast<size_t>(to * kRate); ++i) {
        samples[i] = static_cast<int16_t>(
            9000 * std::sin(2 * M_PI * 300 * static_cast<double>(i) / kRate));
      }
    }
    ASSERT_TRUE(WriteWavFile(options_.receiver_path, kRate, samples).IsOk());
  }

  std::vector<int16_t> Transmitted() {
    Result<WavContents> wav =
        ReadWavFile(options_.out_dir + "/transmitter.wav");
    if (!wav.IsOk()) {
      ADD_FAILURE() << "no transmitter.wav";
      return {};
    }
    EXPECT_EQ(kRate, wav->rate);
    EXPECT_EQ(1, wav->channels);
    return wav->samples;
  }

  TempFolder dir_{"dryrun"};
  DryRunOptions options_;
};

TEST_F(DryRunTest,
       TwoTransmissionsAreRepeatedWithCourtesyToneAndIdentification) {
  Record(40, {{1.0, 3.0}, {20.0, 22.0}});
  options_.seconds = 40;
  DryRunSummary summary;
  ASSERT_TRUE(RunDryRun(options_, &summary).IsOk());
  EXPECT_EQ(40, summary.seconds);
  EXPECT_EQ(2, summary.key_ups);

  // ptt.txt: a key-up as each transmission begins, an unkey once the tail
  // after it is over.
  const std::vector<PttChange> ptt = ReadPtt(options_.out_dir + "/ptt.txt");
  ASSERT_EQ(4u, ptt.size());
  EXPECT_TRUE(ptt[0].key);
  EXPECT_NEAR(1.0, ptt[0].at, 0.5);
  EXPECT_FALSE(ptt[1].key);
  EXPECT_GT(ptt[1].at, 3.0 + 5.0 - 0.5);
  EXPECT_LT(ptt[1].at, 20.0);
  EXPECT_TRUE(ptt[2].key);
  EXPECT_NEAR(20.0, ptt[2].at, 0.5);
  EXPECT_FALSE(ptt[3].key);
  EXPECT_GT(ptt[3].at, 22.0 + 5.0 - 0.5);

  // transmitter.wav: one sample per sample of the 40 s, silent unkeyed.
  const std::vector<int16_t> sent = Transmitted();
  ASSERT_EQ(static_cast<size_t>(40 * kRate), sent.size());
  auto at = [](double t) { return static_cast<size_t>(t * kRate); };
  EXPECT_EQ(0, Peak(sent, 0, at(ptt[0].at)));
  EXPECT_EQ(0, Peak(sent, at(ptt[1].at) + 1, at(ptt[2].at) - at(ptt[1].at)));
  EXPECT_EQ(0, Peak(sent, at(ptt[3].at) + 1, sent.size()));

  // The second transmission is repeated as it came (no identification
  // within the interval sounds over it).
  EXPECT_NEAR(300, Pitch(sent, at(20.6), at(1.0)), 10);
  EXPECT_GT(Peak(sent, at(20.6), at(1.0)), 8000);

  // The courtesy tone, found by its pitch, after the carrier dropped.
  bool courtesy = false;
  for (double t = 22.0; t < ptt[3].at - 0.05 && !courtesy; t += 0.01) {
    courtesy = Peak(sent, at(t), at(0.05)) > 1000 &&
               std::abs(Pitch(sent, at(t), at(0.05)) - 500) < 25;
  }
  EXPECT_TRUE(courtesy) << "no 500 Hz courtesy tone after the carrier dropped";

  // The identification at the first key-up, as a listener decodes it.
  const std::vector<int16_t> first(sent.begin(), sent.begin() + at(ptt[1].at));
  const std::string cw = DecodeCw(dir_, first);
  if (cw.empty()) GTEST_SKIP() << "multimon-ng or sox is not installed";
  EXPECT_NE(std::string::npos, cw.find("N0CALL")) << cw;
}

TEST_F(DryRunTest, WritesTheLogAndTheSettingsAsSaved) {
  Record(2, {});
  ASSERT_TRUE(RunDryRun(options_).IsOk());
  const std::string log = TempFolder::Read(options_.out_dir + "/log.txt");
  EXPECT_NE(std::string::npos, log.find("\tinformation\tApplication started\n"))
      << log;
  EXPECT_EQ(0u, log.find("0.000\tinformation\tCW module configured\n")) << log;
  // Nothing changed them, so the station saved what it read.
  EXPECT_EQ(TempFolder::Read(options_.settings_path),
            TempFolder::Read(options_.out_dir + "/settings.conf"));
  // Its length plus a minute of station time.
  const std::vector<int16_t> sent = Transmitted();
  EXPECT_EQ(static_cast<size_t>(62 * kRate), sent.size());
}

TEST_F(DryRunTest, TheCarrierScriptKeysWhenTheSettingsSelectALine) {
  TempFolder::Write(dir_.File("settings.conf"),
                    std::string(kRepeater) + "RXControl = 2\n");
  Record(2, {});
  options_.has_carrier = true;
  options_.carrier = {{5000, true}, {6000, false}};
  options_.seconds = 20;
  DryRunSummary summary;
  ASSERT_TRUE(RunDryRun(options_, &summary).IsOk());
  const std::vector<PttChange> ptt = ReadPtt(options_.out_dir + "/ptt.txt");
  ASSERT_FALSE(ptt.empty());
  EXPECT_TRUE(ptt[0].key);
  EXPECT_NEAR(5.0, ptt[0].at, 0.2);
  EXPECT_TRUE(summary.warnings.empty());
}

struct BadInput {
  const char* what;
  const char* settings;  // nullptr: none written
  const char* receiver;  // the recording's path, relative to the folder
  const char* out;       // the output folder, relative to the folder
  const char* key;
};

const BadInput kBadInputs[] = {
    {"a missing recording", kRepeater, "missing.wav", "out",
     "kCannotReadSoundFile"},
    {"a recording that is no sound file", kRepeater, "settings.conf", "out",
     "kCannotReadSoundFile"},
    {"a missing settings file", nullptr, "rx.wav", "out",
     "kSettingsCannotRead"},
    {"a damaged settings file", "Callsign = \"N0CALL\nRepeat\x01\x02 = = =\n",
     "rx.wav", "out", "kSettingsDamaged"},
    {"an output folder inside a file", kRepeater, "rx.wav", "settings.conf/out",
     "kCannotCreateFolder"},
};

TEST_F(DryRunTest, BadInputFailsAndWritesNothing) {
  Record(1, {});
  for (const BadInput& c : kBadInputs) {
    SCOPED_TRACE(c.what);
    TempFolder dir("dryrun-bad");
    TempFolder::Write(dir.File("rx.wav"),
                      TempFolder::Read(options_.receiver_path));
    if (c.settings) TempFolder::Write(dir.File("settings.conf"), c.settings);
    DryRunOptions options = options_;
    options.settings_path = dir.File("settings.conf");
    options.receiver_path = dir.File(c.receiver);
    options.out_dir = dir.File(c.out);
    const Status ran = RunDryRun(options);
    EXPECT_EQ(c.key, ran.Key());
    EXPECT_FALSE(HasEntries(dir.File("out")));
  }
}

}  // namespace

}  // namespace bw
