// tarnhollow-tool call and answer against real far ends on the loopback
// interface: baresip (an independent SIP user agent, with a configuration
// of the test's own) for audio both ways, SIPp for a caller and a busy
// line. Each peer and the tool get ports of their own, and a peer is
// called only once it holds its port.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "controller/SipSettings.h"
#include "controller/StationSettings.h"
#include "platform/SettingsSecret.h"
#include "platform/SettingsStore.h"
#include "platform/telephony/CallWavFile.h"
#include "platform/telephony/testing/FreePort.h"
#include "platform/telephony/testing/SippPeer.h"
#include "platform/telephony/testing/SippScenarios.h"
#include "platform/telephony/testing/Tone.h"
#include "platform/testing/TempFolder.h"

extern char** environ;

namespace bw {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kLimit = std::chrono::seconds(60);

// A program of the test's, its output in a file; killed if still running
// at the end.
class Process {
 public:
  Process(std::vector<std::string> args, const std::string& output,
          std::vector<std::string> env = {}) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = std::move(env);
    for (char** e = environ; *e != nullptr; ++e) environment.push_back(*e);
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child gets none of our sockets (a station's SIP and RTP ports).
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (output + ".err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(),
                     envp.data()) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Process() { Kill(); }
  pid_t Pid() const { return pid_; }
  // The exit status; -1 when it had not ended within the limit.
  int Wait() {
    const auto deadline = Clock::now() + kLimit;
    while (pid_ > 0 && Clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Kill();
    return -1;
  }
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  // Waits until the process holds UDP `port`; false when it ended or the
  // limit passed.
  bool WaitForPort(int port) {
    const auto deadline = Clock::now() + kLimit;
    while (Clock::now() < deadline) {
      if (PortOwnedBy(pid_, port)) return true;
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

 private:
  pid_t pid_ = -1;
};

std::string Tool() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() /
         "tarnhollow-tool";
}

class CallToolTest : public ::testing::Test {
 protected:
  // Account 0, "Direct": direct calls, the tool listening on `port`.
  void WriteSettings(int port) {
    const std::string key = SettingsStore::KeyFolder(folder_.File("config"),
                                                     StationSettings::kPath);
    SettingsStore store(key);
    SipSettings settings;
    SipAccount direct;
    direct.name = "Direct";
    direct.user = "station";
    direct.local_port = port;
    settings.accounts = {direct};
    const SettingsSecret secret(key + "/" +
                                std::string(SettingsSecret::kKeyFileName));
    ASSERT_TRUE(WriteSipSettings(settings, store, secret).IsOk());
    ASSERT_TRUE(store.Save().IsOk());
  }
  std::unique_ptr<Process> RunTool(std::vector<std::string> args) {
    args.insert(args.begin(), Tool());
    return std::make_unique<Process>(
        args, folder_.File("tool.out"),
        std::vector<std::string>{"XDG_CONFIG_HOME=" + folder_.File("config"),
                                 "XDG_DATA_HOME=" + folder_.File("data")});
  }
  std::string ToolOutput() const {
    return TempFolder::Read(folder_.File("tool.out"));
  }
  std::string ToolErrors() const {
    return TempFolder::Read(folder_.File("tool.out.err"));
  }
  std::string File(const std::string& name) const { return folder_.File(name); }
  void WriteWav(const std::string& name, const std::vector<int16_t>& s) {
    ASSERT_TRUE(WriteCallWav(File(name), s).IsOk());
  }

  // baresip's configuration, private to the test: SIP on `port` of the
  // loopback interface, G.711, far.wav as its microphone, and what it
  // hears dumped as WAV files into dumps/.
  void WriteBaresipConfig(int port) {
    const std::string config = File("baresip");
    TempFolder::Write(config + "/config",
                      "poll_method epoll\n"
                      "net_interface 127.0.0.1\n"
                      "sip_listen 127.0.0.1:" +
                          std::to_string(port) +
                          "\n"
                          "call_max_calls 1\n"
                          "audio_player aubridge,nowhere\n"
                          "audio_alert aubridge,nowhere\n"
                          "audio_source aufile," +
                          File("far.wav") +
                          "\n"
                          "module_path /usr/lib/baresip/modules\n"
                          "module g711.so\n"
                          "module aufile.so\n"
                          "module aubridge.so\n"
                          "module sndfile.so\n"
                          "module account.so\n"
                          "snd_path " +
                          File("dumps") + "\n");
    TempFolder::Write(config + "/accounts",
                      "<sip:far@127.0.0.1>;regint=0;answermode=auto;"
                      "audio_codecs=PCMU\n");
  }

  TempFolder folder_{"call-tool"};
};

TEST_F(CallToolTest, ACallToBaresipCarriesAudioBothWays) {
  WriteSettings(0);
  WriteWav("station.wav", Sine(1000, 6));
  WriteWav("far.wav", Sine(600, 8));
  // baresip gets a free port and is called once it holds it; when another
  // process took the port first, it gives up and tries a new one.
  std::filesystem::create_directories(File("dumps"));
  int port = 0;
  std::unique_ptr<Process> baresip;
  for (int attempt = 0; attempt < 5 && !baresip; ++attempt) {
    port = FreeUdpPort();
    WriteBaresipConfig(port);
    baresip = std::make_unique<Process>(
        std::vector<std::string>{"baresip", "-f", File("baresip"), "-t", "60"},
        File("baresip.out"));
    if (!baresip->WaitForPort(port)) baresip.reset();
  }
  ASSERT_TRUE(baresip) << TempFolder::Read(File("baresip.out"));

  auto tool = RunTool(
      {"call", "Direct", "far@127.0.0.1:" + std::to_string(port), "--play",
       File("station.wav"), "--record", File("heard.wav"), "--seconds", "4"});
  EXPECT_EQ(0, tool->Wait()) << ToolOutput() << ToolErrors();
  EXPECT_EQ("connected\nhung up\n", ToolOutput());
  Result<std::vector<int16_t>> heard = ReadCallWav(File("heard.wav"));
  ASSERT_TRUE(heard.IsOk());
  EXPECT_NEAR(600, LoudPitch(*heard), 15);

  baresip->Kill();  // its dumps are complete once the call has ended
  std::string dump;
  for (const auto& e : std::filesystem::directory_iterator(File("dumps"))) {
    if (e.path().string().find("-dec.wav") != std::string::npos) {
      dump = e.path();
    }
  }
  ASSERT_FALSE(dump.empty()) << TempFolder::Read(File("baresip.out"));
  Result<std::vector<int16_t>> far_heard = ReadCallWav(dump);
  ASSERT_TRUE(far_heard.IsOk());
  EXPECT_NEAR(1000, LoudPitch(*far_heard), 25);
}

TEST_F(CallToolTest, AnswerTakesACallUntilTheCallerHangsUp) {
  WriteWav("station.wav", Sine(1000, 2));
  // The tool listens on a free port of the settings and is called once it
  // holds it; when another process took the port first, the tool says so
  // and exits, and the test tries a new one.
  int port = 0;
  std::unique_ptr<Process> tool;
  for (int attempt = 0; attempt < 5 && !tool; ++attempt) {
    port = FreeUdpPort();
    WriteSettings(port);
    tool = RunTool({"answer", "0", "--play", File("station.wav"), "--record",
                    File("heard.wav")});
    if (!tool->WaitForPort(port)) tool.reset();
  }
  ASSERT_TRUE(tool) << ToolErrors();
  SippPeer::Options options;
  options.scenario = CallingScenario();
  options.args = {"127.0.0.1:" + std::to_string(port)};
  auto caller = SippPeer::Start(options);
  ASSERT_TRUE(caller);
  EXPECT_EQ(0, tool->Wait()) << ToolOutput() << ToolErrors();
  EXPECT_EQ("ring\nconnected\nended\n", ToolOutput());
  EXPECT_EQ(0, caller->Wait()) << caller->Output();
  EXPECT_TRUE(TempFolder::Exists(File("heard.wav")));
}

TEST_F(CallToolTest, FailuresExitWithAClearMessage) {
  WriteSettings(0);
  WriteWav("station.wav", Sine(1000, 1));
  SippPeer::Options options;
  options.scenario = BusyScenario();
  auto busy = SippPeer::Start(options);
  ASSERT_TRUE(busy);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    const char* output;  // printed on standard output
    const char* error;   // a part of what goes to standard error
  };
  const std::string wav = File("station.wav"), out = File("out.wav");
  const Case cases[] = {
      {"an unknown account",
       {"call", "Club PBX", "100", "--play", wav, "--record", out},
       1,
       "",
       "No SIP account \"Club PBX\" is configured"},
      {"a busy far end",
       {"call", "0", "busy@" + busy->HostPort(), "--play", wav, "--record",
        out},
       1,
       "failed 486\n",
       ""},
      {"nothing that can be called",
       {"call", "0", "5551234", "--play", wav, "--record", out},
       1,
       "",
       "Cannot place the call to 5551234"},
      {"a missing sound file",
       {"call", "0", "100", "--play", File("none.wav"), "--record", out},
       1,
       "",
       "Cannot read the sound file"},
      {"no number",
       {"call", "0", "--play", wav, "--record", out},
       2,
       "",
       "expected ACCOUNT NUMBER"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto tool = RunTool(c.args);
    EXPECT_EQ(c.status, tool->Wait());
    EXPECT_EQ(c.output, ToolOutput());
    EXPECT_NE(std::string::npos, ToolErrors().find(c.error)) << ToolErrors();
  }
  EXPECT_EQ(0, busy->Wait()) << busy->Output();
}

}  // namespace
}  // namespace bw
