#include "app/tool/CallSession.h"

#include <chrono>
#include <cstdio>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "app/tool/ToolArgs.h"
#include "controller/SipSettings.h"
#include "controller/StationSettings.h"
#include "platform/Folders.h"
#include "platform/MessageIds.h"
#include "platform/SettingsSecret.h"
#include "platform/SettingsStore.h"
#include "platform/VirtualTimeLoop.h"
#include "platform/telephony/CallWavFile.h"
#include "platform/telephony/LineEvent.h"
#include "platform/telephony/TelephoneLine.h"
#include "resources/MessageTable.h"

namespace bw {
namespace {

constexpr char kCallUsage[] =
    "ACCOUNT NUMBER --play IN.wav --record OUT.wav [--seconds N]";
constexpr char kAnswerUsage[] =
    "ACCOUNT --play IN.wav --record OUT.wav [--seconds N] [--wait N]";
constexpr auto kRegistrationLimit = std::chrono::seconds(30);

using Clock = std::chrono::steady_clock;

int Report(const Status& why) {
  std::fprintf(stderr, "%s\n",
               FormatMessage(why.Key(), why.Insert(1), why.Insert(2)).c_str());
  return 1;
}

Result<SipSettings> LoadSipSettings() {
  const Folders folders = Folders::ForProcess();
  const std::string folder =
      SettingsStore::KeyFolder(folders.ConfigFolder(), StationSettings::kPath);
  SettingsStore store(folder);
  (void)store.Load();  // nothing stored: no accounts
  const SettingsSecret secret(folder + "/" +
                              std::string(SettingsSecret::kKeyFileName));
  return ReadSipSettings(store, secret);
}

// The account named by its number or its name; -1 when none is.
int FindAccount(const std::vector<SipAccount>& accounts,
                const std::string& which) {
  for (size_t i = 0; i < accounts.size(); ++i) {
    if (accounts[i].name == which || std::to_string(i) == which) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Drives the loop in real time: its virtual time follows the clock, so the
// line's ring repeats and the devices' pacing happen when they should.
class RealTime {
 public:
  explicit RealTime(VirtualTimeLoop& loop) : loop_(loop) {}
  void Step() {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto now = Clock::now();
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - last_)
            .count();
    last_ += std::chrono::milliseconds(ms);
    loop_.RunFor(static_cast<uint64_t>(ms));
  }

 private:
  VirtualTimeLoop& loop_;
  Clock::time_point last_ = Clock::now();
};

}  // namespace

int RunCallSession(bool answering, int argc, char** argv) {
  const char* command = answering ? "answer" : "call";
  const char* usage = answering ? kAnswerUsage : kCallUsage;
  ToolArgs args(argc, argv, {"play", "record", "seconds", "wait"});
  if (!args.Error().empty())
    return ToolArgs::Fail(command, args.Error(), usage);
  const size_t positional = answering ? 1 : 2;
  if (args.Positional().size() != positional) {
    return ToolArgs::Fail(
        command, answering ? "expected one ACCOUNT" : "expected ACCOUNT NUMBER",
        usage);
  }
  if (!args.Has("play") || !args.Has("record")) {
    return ToolArgs::Fail(command, "--play and --record are needed", usage);
  }
  const std::optional<long> seconds = args.Number("seconds", 30, 1, 86400);
  const std::optional<long> wait = args.Number("wait", 120, 1, 86400);
  if (!seconds || !wait) return ToolArgs::Fail(command, args.Error(), usage);

  Result<std::vector<int16_t>> play = ReadCallWav(args.Text("play"));
  if (!play.IsOk()) return Report(play.Error());
  Result<SipSettings> settings = LoadSipSettings();
  if (!settings.IsOk()) return Report(settings.Error());
  const std::string which = args.Positional()[0];
  const int account = FindAccount(settings->accounts, which);
  if (account < 0) return Report(Status::Failure("kSipUnknownAccount", which));

  VirtualTimeLoop loop;
  RealTime time(loop);
  TelephoneLine line(loop, settings->accounts, settings->location);
  std::deque<std::pair<uintptr_t, intptr_t>> events;
  Registration on_event = loop.On(WM_PATCH_LINE_EVENT, [&](const Message& m) {
    events.push_back({m.wparam, m.lparam});
  });
  if (!line.Open(account, true)) {
    return Report(
        Status::Failure("kSipCallFailed", std::to_string(line.LastResult())));
  }
  const std::string name = settings->accounts[account].name;
  const auto registering = Clock::now();
  while (line.LocalPort() == 0) {
    if (line.LastResult() == kLineErrorStackFailed ||
        Clock::now() - registering > kRegistrationLimit) {
      return Report(Status::Failure(
          "kSipCannotListen", name,
          std::to_string(settings->accounts[account].local_port)));
    }
    time.Step();
  }
  while (line.RegistrationState() == TelephoneLine::Registration::kPending) {
    if (Clock::now() - registering > kRegistrationLimit) {
      return Report(Status::Failure("kSipRegistrationTimedOut", name));
    }
    time.Step();
  }
  if (line.RegistrationState() == TelephoneLine::Registration::kFailed) {
    return Report(Status::Failure("kSipRegistrationRefused", name,
                                  std::to_string(line.RegistrationStatus())));
  }

  if (!answering) {
    const std::string number = args.Positional()[1];
    if (!line.PlaceCall(number)) {
      return Report(Status::Failure("kSipCallRefused", number,
                                    std::to_string(line.LastResult())));
    }
  }
  std::vector<int16_t> recorded;
  size_t played = 0;
  bool connected = false;
  Clock::time_point connected_at;
  const auto started = Clock::now();
  int status = 0;
  bool done = false;
  while (!done) {
    time.Step();
    for (; !events.empty(); events.pop_front()) {
      const auto [code, value] = events.front();
      if (code == kLineRinging) {
        std::printf("ring\n");
        if (answering && !connected) line.Answer();
      } else if (code == kLineConnected) {
        std::printf("connected\n");
        connected = true;
        connected_at = Clock::now();
      } else if (code == kLineDigit) {
        std::printf("digit %c\n", static_cast<char>(value));
      } else if (code == kLineCallEnded) {
        std::printf("ended\n");
        done = true;
      } else if (code == kLineRequestFailed) {
        std::printf("failed %ld\n", static_cast<long>(value));
        status = 1;
        done = true;
      }
      std::fflush(stdout);
    }
    if (connected) {
      // The file plays in real time from the moment of the answer.
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                          Clock::now() - connected_at)
                          .count();
      const size_t due = std::min(
          play->size(), static_cast<size_t>(ms) * CallAudio::kRate / 1000);
      if (due > played) {
        line.Audio().AppendSent(
            std::span<const int16_t>(*play).subspan(played, due - played));
        played = due;
      }
      int16_t chunk[800];
      for (size_t n; (n = line.Audio().TakeHeard(chunk)) > 0;) {
        recorded.insert(recorded.end(), chunk, chunk + n);
      }
      if (!done &&
          Clock::now() - connected_at >= std::chrono::seconds(*seconds)) {
        line.DropCall();
        std::printf("hung up\n");
        done = true;
      }
    } else if (!done && answering &&
               Clock::now() - started >= std::chrono::seconds(*wait)) {
      line.Close();
      return Report(Status::Failure("kSipNoCall", std::to_string(*wait)));
    }
  }
  line.Close();
  if (status != 0) return status;
  const Status wrote = WriteCallWav(args.Text("record"), recorded);
  if (!wrote.IsOk()) return Report(wrote);
  return 0;
}

}  // namespace bw
