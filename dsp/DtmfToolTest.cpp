#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "dsp/DtmfTestTones.h"
#include "dsp/DtmfTool.h"
#include "platform/CHandle.h"
#include "platform/testing/TempFolder.h"

namespace bw {

namespace {

// The hand-built signals are measured in blocks of this many samples, and the expected times fall
// on block starts: 2 * 1024 / 8000 = 0.256 s.
constexpr int kN = 1024;

struct ToolRun {
  int exit_code;
  std::string out;
  std::string err;
};

std::string ReadAll(std::FILE* f) {
  std::string text;
  // A temporary file is positioned at its end after the tool has written it, hence the rewind. A
  // pipe cannot be repositioned; there the call has no effect on what is read.
  std::rewind(f);
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
    text.append(buffer, n);
  return text;
}

class DtmfToolTest : public ::testing::Test {
 protected:
  // Writes `samples` as a WAV file of `channels` interleaved channels.
  std::string WriteWav(const std::string& name, int rate,
                       const std::vector<int16_t>& samples, int channels = 1,
                       int subformat = SF_FORMAT_PCM_16) {
    const std::string path = dir_.File(name);
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | subformat;
    const CHandle<SNDFILE, sf_close> f(sf_open(path.c_str(), SFM_WRITE, &info));
    EXPECT_NE(nullptr, f) << sf_strerror(nullptr);
    if (!f) return path;
    sf_writef_short(f.get(), samples.data(),
                    static_cast<sf_count_t>(samples.size() / channels));
    return path;
  }

  std::string WriteText(const std::string& name, const std::string& text) {
    const std::string path = dir_.File(name);
    std::ofstream(path) << text;
    return path;
  }

  // The tool with the first decoder, which the cases below are worked out
  // for.
  static ToolRun Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--decoder", "0"});
    return RunAsGiven(std::move(args));
  }

  static ToolRun RunAsGiven(std::vector<std::string> args) {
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

  TempFolder dir_{"dtmf-tool"};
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
    // The keys start after 2, 9 and 13 blocks, so "#" is due at 9 * 1024 / 8000 = 1.152 s. The "1"
    // lasts three blocks but must be printed once.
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

  // The twisted key fails the default limit of 4 and passes at 5, however the option is written or
  // placed. An offset of 3.5 % lies between the default 2 and 4. In the last case the later --sn
  // replaces the earlier one.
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
  // At 8000 Hz the scan asks for 800 samples at a time, so the first key, samples 0 to 1023, spans
  // two reads. The "8" fills samples 2048 to 3071 and must be found with nothing after it.
  s.Key('7', kN).Silence(kN).Key('8', kN);
  EXPECT_EQ("0.000\t7\n0.256\t8\n",
            Run({WriteWav("edges.wav", 8000, s.samples())}).out);
}

// A fixed mix at `rate`: 30 keys, each off frequency, twisted, of its own
// length and followed by its own pause, in a little noise. The same at every
// run and on every machine (an integer generator; no library distribution).
std::vector<int16_t> MixedKeys(int rate) {
  uint32_t state = 20261218;
  auto uniform = [&](double lo, double hi) {
    state = state * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<double>(state >> 8) / 16777216.0;
  };
  const char* keys = "123A456B789C*0#D";
  std::vector<int16_t> out;
  for (int k = 0; k < 30; ++k) {
    const char key = keys[static_cast<int>(uniform(0, 16))];
    std::vector<TestTone> tones = KeyTones(key, 1, uniform(-0.045, 0.045));
    tones[0].amplitude = uniform(1000, 8000);
    tones[1].amplitude = tones[0].amplitude * std::pow(10, uniform(-7, 7) / 20);
    const int length = static_cast<int>(rate * uniform(0.04, 0.3));
    const int pause = static_cast<int>(rate * uniform(0, 0.25));
    for (int i = 0; i < length + pause; ++i) {
      double v = 0;
      for (const TestTone& t : tones) {
        if (i < length) {
          v += t.amplitude * std::sin(2 * std::numbers::pi * t.hz * i / rate);
        }
      }
      v += 60 * (uniform(-1, 1) + uniform(-1, 1) + uniform(-1, 1));
      v = std::clamp(v, -32768.0, 32767.0);
      out.push_back(static_cast<int16_t>(std::lround(v)));
    }
  }
  return out;
}

// The lines for the mix above were worked out apart from this decoder, by a
// separate reading of the rules (frames, window, bins, floor, twist, the
// 1633 Hz rule, debounce) on the same samples; every decision in them is
// at least 0.2 % away from its threshold. Most keys of the mix are too
// short, too far off frequency or too twisted for the defaults.
TEST_F(DtmfToolTest, MixedKeysGiveTheLinesWorkedOutApartAtEachRate) {
  const std::vector<std::string> wider = {"--tolerance", "4",    "--twist",
                                          "7",           "--sn", "14"};
  const struct {
    int rate;
    std::vector<std::string> options;
    const char* expected;
  } cases[] = {
      {8000,
       {},
       "1.280\t#\n1.920\t#\n2.304\tB\n2.688\t3\n2.944\t2\n3.200\t#\n"
       "3.840\t5\n4.096\tA\n4.352\t*\n5.760\t3\n8.192\t4\n"},
      {8000, wider,
       "0.768\t1\n1.280\t#\n1.920\t#\n2.304\tB\n2.688\t3\n2.944\t2\n"
       "3.200\t#\n3.712\t5\n4.096\tA\n4.352\t*\n4.736\t*\n5.760\t3\n"
       "6.144\tD\n6.400\t7\n6.656\t7\n7.040\t3\n8.064\t4\n8.576\t3\n"},
      {11025,
       {},
       "0.372\t#\n0.650\tB\n1.022\t1\n1.393\tA\n2.415\tA\n2.786\tD\n"
       "3.158\t#\n4.644\t6\n5.016\t8\n5.387\t2\n6.130\t2\n6.409\t0\n"
       "7.895\tC\n"},
      {11025, wider,
       "0.279\t#\n0.557\tB\n1.022\t1\n1.393\tA\n1.672\tD\n2.415\tA\n"
       "2.786\tD\n3.065\t#\n3.901\t7\n4.365\t1\n4.551\t6\n5.016\t8\n"
       "5.387\t2\n6.130\t2\n6.409\t0\n6.873\t4\n7.895\tC\n"},
      {22050,
       {},
       "1.115\t4\n2.368\t0\n3.158\t2\n3.622\t4\n7.198\t9\n7.709\t*\n"
       "8.313\t8\n"},
      {22050, wider,
       "1.115\t4\n2.368\t0\n2.647\t6\n3.158\t2\n3.622\t4\n6.084\t7\n"
       "7.198\t9\n7.709\t*\n8.313\t8\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.rate << " Hz, " << testing::PrintToString(c.options));
    std::vector<std::string> args = {
        WriteWav("mix.wav", c.rate, MixedKeys(c.rate))};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ToolRun run = Run(args);
    EXPECT_EQ(0, run.exit_code) << run.err;
    EXPECT_EQ(c.expected, run.out);
  }
}

TEST_F(DtmfToolTest, OtherSampleWidthsAreDecodedAsSixteenBits) {
  TestSignal s(11025);
  // One block of silence puts the key at 1024 / 11025 = 0.093 s, the time it must keep after the
  // trip through float samples.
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
      {"missing", dir_.File("absent.wav"), "Cannot read the sound file"},
      {"a folder", dir_.path(), "Cannot read the sound file"},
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
  // The file is valid silence, so exit code 2 can come only from the arguments. "--sn=" does give
  // a value, an empty one, hence "not a number" and not "needs a value".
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

struct DecoderOptionCase {
  const char* what;
  std::vector<std::string> options;
  const char* expected;
};

// Keys of 40 ms with pauses of 40 ms: only the second decoder hears them,
// each at its own onset.
TEST_F(DtmfToolTest,
       TheDecoderOptionChoosesTheDecoderAndTheSecondIsTheDefault) {
  TestSignal s(8000);
  s.Silence(800);
  for (char key : std::string("2580")) s.Key(key, 320).Silence(320);
  s.Silence(800);
  const std::string wav = WriteWav("fast.wav", 8000, s.samples());
  const DecoderOptionCase cases[] = {
      {"second decoder",
       {"--decoder", "1"},
       "0.100\t2\n0.180\t5\n0.260\t8\n0.340\t0\n"},
      {"no option: the setting's default",
       {},
       "0.100\t2\n0.180\t5\n0.260\t8\n0.340\t0\n"},
      {"first decoder", {"--decoder=0"}, ""},
  };
  for (const DecoderOptionCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = c.options;
    args.push_back(wav);
    const ToolRun run = RunAsGiven(args);
    EXPECT_EQ(0, run.exit_code) << run.err;
    EXPECT_EQ(c.expected, run.out);
  }
  for (const char* value : {"2", "x", "", "01"}) {
    SCOPED_TRACE(value);
    const ToolRun run = RunAsGiven({wav, "--decoder", value});
    EXPECT_EQ(2, run.exit_code);
    EXPECT_NE(std::string::npos, run.err.find("names no decoder")) << run.err;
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
        "'" + tool.string() + "' dtmf --decoder 0 " + args + " 2>/dev/null";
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

}  // namespace bw
