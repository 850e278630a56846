#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "dsp/DtmfTestTones.h"
#include "dsp/DtmfTool.h"

namespace {

constexpr int kN = 1024;

struct ToolRun {
  int exit_code;
  std::string out;
  std::string err;
};

std::string ReadAll(std::FILE* f) {
  std::string text;
  std::rewind(f);
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
    text.append(buffer, n);
  return text;
}

class DtmfToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/dtmf-tool-test-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Writes `samples` as a WAV file of `channels` interleaved channels.
  std::string WriteWav(const std::string& name, int rate,
                       const std::vector<int16_t>& samples, int channels = 1,
                       int subformat = SF_FORMAT_PCM_16) {
    const std::string path = (dir_ / name).string();
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | subformat;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_NE(nullptr, f) << sf_strerror(nullptr);
    if (!f) return path;
    sf_writef_short(f, samples.data(),
                    static_cast<sf_count_t>(samples.size() / channels));
    sf_close(f);
    return path;
  }

  std::string WriteText(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path) << text;
    return path;
  }

  static ToolRun Run(std::vector<std::string> args) {
    args.insert(args.begin(), "dtmf");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    ToolRun run;
    run.exit_code =
        RunDtmfTool(static_cast<int>(argv.size()), argv.data(), out, err);
    run.out = ReadAll(out);
    run.err = ReadAll(err);
    std::fclose(out);
    std::fclose(err);
    return run;
  }

  std::filesystem::path dir_;
};

TEST_F(DtmfToolTest, PrintsEachKeyWithTheTimeOfItsFrame) {
  const struct {
    int rate;
    const char* expected;
  } cases[] = {
      {8000, "0.256\t1\n1.152\t#\n1.664\tD\n"},
      {11025, "0.186\t1\n0.836\t#\n1.207\tD\n"},
      {22050, "0.093\t1\n0.418\t#\n0.604\tD\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    TestSignal s(c.rate);
    s.Silence(2 * kN)
        .Key('1', 3 * kN)
        .Silence(4 * kN)
        .Key('#', 2 * kN)
        .Silence(2 * kN);
    s.Key('D', 2 * kN).Silence(100);
    const ToolRun run = Run({WriteWav("keys.wav", c.rate, s.samples())});
    EXPECT_EQ(0, run.exit_code) << run.err;
    EXPECT_EQ(c.expected, run.out);
    EXPECT_EQ("", run.err);
  }
}

TEST_F(DtmfToolTest, OptionsReplaceTheDefaultThresholds) {
  TestSignal twisted(11025);
  twisted.Tones({{697, 2000}, {1209, 6000}}, 3 * kN);  // column 3x row
  const std::string twisted_wav =
      WriteWav("twisted.wav", 11025, twisted.samples());
  TestSignal high(8000);
  high.Tones(KeyTones('6', 6000, 0.035), 3 * kN);  // both tones 3.5 % high
  const std::string high_wav = WriteWav("high.wav", 8000, high.samples());
  TestSignal clean(8000);
  clean.Key('0', 3 * kN);
  const std::string clean_wav = WriteWav("clean.wav", 8000, clean.samples());

  const struct {
    std::vector<std::string> args;
    const char* expected;
  } cases[] = {
      {{twisted_wav}, ""},
      {{twisted_wav, "--twist", "5"}, "0.000\t1\n"},
      {{"--twist=5", twisted_wav}, "0.000\t1\n"},
      {{twisted_wav, "--twist", "+5.0"}, "0.000\t1\n"},
      {{high_wav}, ""},
      {{high_wav, "--tolerance", "4"}, "0.000\t6\n"},
      {{clean_wav}, "0.000\t0\n"},
      {{clean_wav, "--sn", "200"}, ""},
      {{clean_wav, "--sn", "200", "--sn", "17"}, "0.000\t0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ToolRun run = Run(c.args);
    EXPECT_EQ(0, run.exit_code) << run.err;
    EXPECT_EQ(c.expected, run.out);
  }
}

TEST_F(DtmfToolTest, EverySampleFromTheFirstIsDecoded) {
  // A key in the very first frame and one that ends with the file.
  TestSignal s(8000);
  s.Key('7', kN).Silence(kN).Key('8', kN);
  EXPECT_EQ("0.000\t7\n0.256\t8\n",
            Run({WriteWav("edges.wav", 8000, s.samples())}).out);
}

TEST_F(DtmfToolTest, OtherSampleWidthsAreDecodedAsSixteenBits) {
  TestSignal s(11025);
  s.Silence(kN).Key('B', 3 * kN);
  const ToolRun run =
      Run({WriteWav("float.wav", 11025, s.samples(), 1, SF_FORMAT_FLOAT)});
  EXPECT_EQ(0, run.exit_code) << run.err;
  EXPECT_EQ("0.093\tB\n", run.out);
}

TEST_F(DtmfToolTest, FilesThatCannotBeDecodedFailWithAClearError) {
  TestSignal s(8000);
  s.Key('5', 3 * kN);
  std::vector<int16_t> stereo;
  for (int16_t v : s.samples()) stereo.insert(stereo.end(), {v, v});
  const std::string wav = WriteWav("ok.wav", 8000, s.samples());
  std::string header_only;
  {
    std::ifstream in(wav, std::ios::binary);
    header_only.assign(12, '\0');
    in.read(header_only.data(), 12);
  }
  const struct {
    const char* what;
    std::string path;
    const char* says;
  } cases[] = {
      {"not audio", WriteText("notes.wav", "these are not samples\n"),
       "Cannot read the sound file"},
      {"empty", WriteText("empty.wav", ""), "Cannot read the sound file"},
      {"cut after the RIFF header", WriteText("cut.wav", header_only),
       "Cannot read the sound file"},
      {"stereo", WriteWav("stereo.wav", 8000, stereo, 2), "has 2 channels"},
      {"missing", (dir_ / "absent.wav").string(), "Cannot read the sound file"},
      {"a folder", dir_.string(), "Cannot read the sound file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ToolRun run = Run({c.path});
    EXPECT_EQ(1, run.exit_code);
    EXPECT_EQ("", run.out);
    EXPECT_NE(std::string::npos, run.err.find(c.says)) << run.err;
    EXPECT_NE(std::string::npos, run.err.find(c.path)) << run.err;
  }
}

TEST_F(DtmfToolTest, BadArgumentsShowTheUsage) {
  const std::string wav = WriteWav("ok.wav", 8000, std::vector<int16_t>(kN));
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{}, "exactly one sound file"},
      {{wav, wav}, "exactly one sound file"},
      {{wav, "--speed", "3"}, "Unknown option --speed"},
      {{wav, "--twist"}, "--twist needs a value"},
      {{wav, "--sn", "loud"}, "\"loud\" of --sn is not a number"},
      {{wav, "--tolerance", "2%"}, "not a number"},
      {{wav, "--tolerance", "++2"}, "not a number"},
      {{wav, "--sn="}, "not a number"},
      {{wav, "--tolerance=nan"}, "not a number"},
      {{wav, "--twist", "inf"}, "not a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ToolRun run = Run(c.args);
    EXPECT_EQ(2, run.exit_code);
    EXPECT_NE(std::string::npos, run.err.find(c.says)) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("usage: tarnhollow-tool dtmf"))
        << run.err;
  }
}

// The installed command itself, when the build has made it.
TEST_F(DtmfToolTest, TheToolProgramGivesTheSameLinesAndExitCodes) {
  const std::filesystem::path tool =
      std::filesystem::read_symlink("/proc/self/exe")
          .parent_path()
          .parent_path() /
      "app" / "tarnhollow-tool";
  if (!std::filesystem::exists(tool)) GTEST_SKIP() << tool << " is not built";
  TestSignal s(11025);
  s.Silence(2 * kN).Key('9', 3 * kN);
  const std::string wav = WriteWav("nine.wav", 11025, s.samples());
  const std::string text = WriteText("text.wav", "RIFF? no\n");
  auto run = [&](const std::string& args) {
    const std::string cmd =
        "'" + tool.string() + "' dtmf " + args + " 2>/dev/null";
    std::FILE* pipe = popen(cmd.c_str(), "r");
    std::string out = ReadAll(pipe);
    const int status = pclose(pipe);
    return std::pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1, out);
  };
  EXPECT_EQ(run("'" + wav + "'"), std::pair(0, std::string("0.186\t9\n")));
  EXPECT_EQ(run("'" + text + "'").first, 1);
  EXPECT_EQ(run("'" + wav + "' --sn").first, 2);
}

}  // namespace
