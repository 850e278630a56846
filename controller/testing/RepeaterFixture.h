// Test fixture of the repeater controller: the real transmit mixer on a
// device that keeps what it plays, the real CW and tone generators and
// players, in virtual time; fakes for the PTT line, the view and the seams
// that record what the controller asked of them.
//
// Time: the mixer opens at 0 ms, so a played sample's index says when it
// went out (index / rate, plus the mixer's latency of up to 300 ms).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/CwGenerator.h"
#include "audio/SoundFilePlayer.h"
#include "audio/ToneGenerator.h"
#include "audio/testing/MixerFixture.h"
#include "controller/RepeaterController.h"
#include "controller/SettingsOwner.h"
#include "platform/MessageIds.h"

namespace bw {

struct PttChange {
  uint64_t at_ms;
  bool on;
  bool operator==(const PttChange&) const = default;
};

class FakePtt final : public PttLine {
 public:
  explicit FakePtt(const VirtualTimeLoop& loop) : loop_(loop) {}
  bool SetKeyed(bool on) override {
    if (on != keyed) changes.push_back({loop_.Elapsed(), on});
    keyed = on;
    return true;
  }
  bool ToggleHeartbeat() override {
    ++heartbeats;
    return true;
  }
  std::vector<PttChange> changes;
  bool keyed = false;
  int heartbeats = 0;

 private:
  const VirtualTimeLoop& loop_;
};

class RecordingView final : public StationView {
 public:
  void ShowReceiver(bool active) override { receiver.push_back(active); }
  void ShowLastId(std::string_view text) override { ids.emplace_back(text); }
  void ShowMode(std::string_view text) override { mode = text; }
  std::vector<bool> receiver;
  std::vector<std::string> ids;
  std::string mode;
};

class FakePatch final : public PatchSeam {
 public:
  int State() const override { return state; }
  uint32_t StateTime() const override { return state_time; }
  void ResetToIdle() override {
    state = 0;
    calls.push_back("reset");
  }
  void ClosePatch() override {
    state = 0;
    calls.push_back("close");
  }
  void SwitchHalfDuplex(bool carrier) override {
    calls.push_back(carrier ? "half-duplex on" : "half-duplex off");
  }
  int state = 0;
  uint32_t state_time = 0;
  std::vector<std::string> calls;
};

class FakeAnnouncements final : public AnnouncementSeam {
 public:
  bool IsAnnouncementRunning() const override { return running; }
  void OnAnnouncementEnded() override { calls.push_back("ended"); }
  void StopAnnouncement() override { calls.push_back("stop"); }
  void RunEventAt(int index) override {
    calls.push_back("run " + std::to_string(index));
  }
  void RunEventNamed(const std::string& name) override {
    calls.push_back("run \"" + name + "\"");
  }
  std::vector<std::string> EventNames() const override { return names; }
  std::string NextEventText() const override { return next; }
  bool running = false;
  std::vector<std::string> calls;
  std::vector<std::string> names;
  std::string next;
};

class FakeDtmf final : public DtmfSeam {
 public:
  std::string TakeDigits() override { return std::exchange(digits, ""); }
  bool Dispatch(const std::string& d) override {
    dispatched.push_back(d);
    return assigned;
  }
  std::string digits;
  bool assigned = false;
  std::vector<std::string> dispatched;
};

class FakeReceiverLine final : public ReceiverLineSeam {
 public:
  bool HasReceiverLine() const override { return present; }
  void SetLineLevel(int volume, bool muted) override {
    calls.push_back((muted ? "mute " : "open ") + std::to_string(volume));
  }
  bool present = true;
  std::vector<std::string> calls;
};

class RepeaterFixture : public MixerFixture {
 protected:
  // The controller on settings that start as the defaults with a callsign,
  // no automatic identification (IDInterval 0) and the "Repeater" mode;
  // `configure` changes them further before the controller starts.
  void Make(const std::function<void(StationSettings&)>& configure = {}) {
    StationSettings record;
    record.Callsign = "N0CALL";
    record.IDInterval = 0;
    record.RepeaterMode = 1;
    record.Simplex = 0;
    if (configure) configure(record);
    settings_ = std::make_unique<SettingsOwner>(std::move(record));
    opened_at_ = Now();
    OpenMixer();
    RepeaterParts parts{loop_,      log_,
                        *settings_, mixer_,
                        cw_,        tone_,
                        signals_,   announce_,
                        nullptr,    ptt_line_ != nullptr ? ptt_line_ : &ptt_};
    ctl_ = std::make_unique<RepeaterController>(parts);
    ctl_->SetView(&view_);
    ctl_->SetPatch(&patch_);
    ctl_->SetAnnouncements(&annc_);
    ctl_->SetDtmf(&dtmf_);
    ctl_->SetReceiverLine(receiver_line_);
    ctl_->Start();
  }

  // A new controller and mixer, for the next case of a table; the fakes
  // start afresh, station time runs on.
  void Remake(const std::function<void(StationSettings&)>& configure = {}) {
    ctl_.reset();
    mixer_.Shutdown();
    loop_.Settle();
    played_.clear();
    kept_log_.Clear();
    ptt_.changes.clear();
    ptt_.keyed = false;
    view_ = RecordingView();
    patch_ = FakePatch();
    annc_ = FakeAnnouncements();
    dtmf_ = FakeDtmf();
    Make(configure);
  }

  // Receiver blocks of constant `level` for `ms` (whole blocks of 100 ms),
  // each followed by 100 ms of station time.
  void Hear(int16_t level, int ms) {
    const std::vector<std::byte> block = Constant(level, kBlockSamples);
    for (int t = 0; t < ms; t += 100) {
      ctl_->OnAudioBlock(0, block.data(), static_cast<int>(block.size()));
      loop_.RunFor(100);
    }
  }
  void Quiet(int ms) { Hear(0, ms); }
  // A control line's report on port `port`.
  void PortStatus(int port, uint32_t bits) {
    loop_.Post(WM_PORT_STATUS, port, bits);
    loop_.Settle();
  }

  const RepeaterState& St() const { return ctl_->State(); }
  uint64_t Now() const { return loop_.Elapsed(); }

  // Played samples between two station times (ms).
  std::vector<int16_t> PlayedBetween(uint64_t from_ms, uint64_t to_ms) const {
    const std::vector<int16_t> all = Played();
    auto index = [&](uint64_t ms) {
      ms = std::max(ms, opened_at_) - opened_at_;
      return std::min(all.size(), size_t(ms * kRate / 1000));
    };
    const size_t a = index(from_ms);
    const size_t b = index(to_ms);
    return {all.begin() + a, all.begin() + std::max(a, b)};
  }
  static int CountEqual(const std::vector<int16_t>& s, int16_t value) {
    return static_cast<int>(std::count(s.begin(), s.end(), value));
  }
  static int CountNonZero(const std::vector<int16_t>& s) {
    return static_cast<int>(s.size()) - CountEqual(s, 0);
  }
  // The pitch of the sound in `s`, from the sign changes while it sounds.
  double PitchHz(const std::vector<int16_t>& s) const {
    int crossings = 0;
    int sounding = 0;
    for (size_t i = 1; i < s.size(); ++i) {
      if (s[i] == 0 && s[i - 1] == 0) continue;
      ++sounding;
      if ((s[i - 1] < 0) != (s[i] < 0)) ++crossings;
    }
    return sounding == 0 ? 0.0 : crossings / 2.0 * kRate / sounding;
  }

  CwGenerator cw_{loop_};
  ToneGenerator tone_{loop_};
  SoundFilePlayer signals_{loop_, kRate};
  SoundFilePlayer announce_{loop_, kRate};
  FakePtt ptt_{loop_};
  RecordingView view_;
  FakePatch patch_;
  FakeAnnouncements annc_;
  FakeDtmf dtmf_;
  std::unique_ptr<SettingsOwner> settings_;
  uint64_t opened_at_ = 0;                     // when the mixer opened
  ReceiverLineSeam* receiver_line_ = nullptr;  // given at the next Make
  PttLine* ptt_line_ = nullptr;  // instead of ptt_, at the next Make
  std::unique_ptr<RepeaterController> ctl_;  // last: goes first
};

}  // namespace bw
