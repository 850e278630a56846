// FakeStationControls: the parts of the repeater controller that the
// announcement runner and the touch-tone commands use, for their tests. It keys
// while any channel is busy, holds each channel 1.2 s after the mixer reports
// it done (ending the announcement on channel 2, as the controller does),
// drives the runner's tick every 100 ms from a scripted carrier, and
// notes every call with the loop time it came at.
//
// Threads: the loop's (main) thread.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "audio/AudioChannels.h"
#include "controller/AnnouncementSeam.h"
#include "controller/ControllerTimers.h"
#include "controller/StationControls.h"
#include "platform/MessageIds.h"
#include "platform/Registration.h"
#include "platform/VirtualTimeLoop.h"

namespace bw {

class FakeStationControls final : public StationControls {
 public:
  struct Call {
    uint64_t at_ms;
    std::string what;
  };
  // The receiver is active from `on_ms` until `off_ms` (loop time).
  struct Carrier {
    uint64_t on_ms;
    uint64_t off_ms;
  };

  explicit FakeStationControls(VirtualTimeLoop& loop) : loop_(loop) {
    claims_.push_back(loop_.On(WM_CHANNEL_DONE, [this](const Message& m) {
      if (m.lparam != kTransmitMixer || m.wparam >= kChannelCount) return;
      if (!hang_ends) return;
      loop_.SetTimer(kHangTimerBase + static_cast<uint32_t>(m.wparam), kHangMs);
    }));
    for (int ch = 0; ch < kChannelCount; ++ch) {
      claims_.push_back(loop_.OnTimer(kHangTimerBase + ch, [this, ch] {
        loop_.KillTimer(kHangTimerBase + ch);
        if (ch == kAnncChannel && seam_ && seam_->IsAnnouncementRunning()) {
          seam_->OnAnnouncementEnded();
        }
        busy[ch] = false;
        UpdateTransmitter();
      }));
    }
    claims_.push_back(loop_.OnTimer(kTickTimer, [this] { Tick(); }));
    loop_.SetTimer(kTickTimer, kTickMs);
  }

  // The runner whose tick this drives; null for none.
  void Attach(AnnouncementSeam* seam) { seam_ = seam; }

  void SetChannelBusy(int channel, bool b) override {
    loop_.KillTimer(kHangTimerBase + channel);
    busy[channel] = b;
    Note("busy " + std::to_string(channel) + (b ? " on" : " off"));
  }
  void UpdateTransmitter() override {
    bool needed = false;
    for (bool b : busy) needed |= b;
    needed &= enabled;
    if (needed != keyed) Note(needed ? "key" : "unkey");
    keyed = needed;
  }
  void SendID(bool force, bool allow_voice) override {
    Note(std::string("SendID ") + (force ? "1" : "0") +
         (allow_voice ? "1" : "0"));
    if (force) last_id = loop_.Now();
  }
  void SendCW(const std::string& text) override { Note("CW " + text); }
  bool PlaySignal(const std::string& name) override {
    Note("signal " + name);
    return signals_play;
  }
  void SetTransmitterEnabled(bool on) override {
    enabled = on;
    Note(on ? "transmitter on" : "transmitter off");
  }
  bool IsRecorderBusy() const override { return recorder_busy; }
  void SetRecorderBusy(bool b) override {
    recorder_busy = b;
    Note(b ? "recorder busy" : "recorder free");
  }
  bool IsKeyed() const override { return keyed; }
  std::time_t LastIdTime() const override { return last_id; }
  void NoteActivitySinceId() override { Note("activity"); }
  void StopIdTimer() override { Note("stop ID timer"); }
  void ShowActivity(bool active) override {
    Note(active ? "Active" : "Inactive");
  }
  void ShowEventLines(const std::string& line1,
                      const std::string& line2) override {
    lines[0] = line1;
    lines[1] = line2;
  }

  // The loop time of the first call that begins with `what`, or -1.
  int64_t FirstAt(const std::string& what, uint64_t from_ms = 0) const {
    for (const Call& c : calls) {
      if (c.at_ms >= from_ms && c.what.rfind(what, 0) == 0) {
        return static_cast<int64_t>(c.at_ms);
      }
    }
    return -1;
  }
  int Count(const std::string& what) const {
    int n = 0;
    for (const Call& c : calls) n += c.what == what;
    return n;
  }

  std::array<bool, kChannelCount> busy{};
  bool keyed = false;
  bool enabled = true;
  bool recorder_busy = false;
  bool signals_play = true;
  bool hang_ends = true;  // false: channel-done reports are lost
  std::time_t last_id = 0;
  std::vector<Carrier> carrier;
  std::array<std::string, 2> lines;
  std::vector<Call> calls;

 private:
  void Note(std::string what) {
    calls.push_back({loop_.Elapsed(), std::move(what)});
  }
  void Tick() {
    bool on = false;
    const uint64_t now = loop_.Elapsed();
    for (const Carrier& c : carrier) on |= now >= c.on_ms && now < c.off_ms;
    if (!seam_) return;
    if (on != carrier_) {
      carrier_ = on;
      seam_->UpdateActivity(on);
    }
    seam_->CheckAutoPause();
    seam_->UpdateActivityDisplay();
  }

  VirtualTimeLoop& loop_;
  AnnouncementSeam* seam_ = nullptr;
  bool carrier_ = false;
  std::vector<Registration> claims_;  // last: given back first
};

}  // namespace bw
