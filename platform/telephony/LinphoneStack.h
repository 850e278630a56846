// LinphoneStack: the SipStack of the station, on liblinphone.
//
// Why liblinphone: of the SIP libraries Debian packages, it is the one
// whose media engine (mediastreamer2) accepts a sound card of our own, so
// the call's audio reaches the station as 16-bit frames at 8000 Hz through
// two small filters (LinphoneSoundCard) and nothing else; and it already
// does registration with digest authentication, incoming and outgoing
// calls, RFC 4733 telephone-events and SIP INFO digits. sofia-sip would
// leave the media (RTP, jitter buffer, G.711, telephone-events) to be
// joined by hand with oRTP; baresip's libre has no separate media engine
// to hand frames to a library caller.
//
// The core is not thread-safe, so it lives entirely on a thread of its
// own: the thread creates it, runs the requests queued by the main thread
// between iterations (every 20 ms, or at once when a request arrives), and
// destroys it. The core's settings are private to this stack: no
// configuration file, no database and no sounds are read from or written
// to the user's folders, so two stations (or two tests) never share
// state. Only G.711 (PCMU, PCMA) and telephone-event are offered.
//
// Threads: as SipStack. The listener runs on the stack's thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <stop_token>
#include <string>
#include <thread>

#include "platform/telephony/SipStack.h"

struct _LinphoneCore;
struct _LinphoneCall;

namespace bw {

class LinphoneStack final : public SipStack {
 public:
  LinphoneStack() = default;
  ~LinphoneStack() override { Stop(); }

  bool Start(const SipAccount& account, CallAudio& audio,
             Listener listener) override;
  void Stop() override;
  uint64_t Call(const std::string& uri) override;
  void Answer(uint64_t call) override;
  void Hangup(uint64_t call) override;

 private:
  struct CoreEvents;  // the core's callbacks

  void Run(std::stop_token stop);
  _LinphoneCore* CreateCore();
  void Queue(std::function<void()> request);
  void RunQueued();
  void Emit(SipEvent event);
  // The calls of the core's callbacks (stack thread).
  void OnCallState(_LinphoneCall* call, int state);
  void OnDigit(_LinphoneCall* call, int digit);
  void OnRegistration(int state, int code);
  void Unregister();
  void RemovePrivateFolder();

  SipAccount account_;
  CallAudio* audio_ = nullptr;
  Listener listener_;
  std::atomic<uint64_t> next_call_{1};

  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::deque<std::function<void()>> queued_;  // guarded by mutex_

  // Stack thread only:
  _LinphoneCore* core_ = nullptr;
  std::string private_folder_;        // the core's files; removed after it
  _LinphoneCall* current_ = nullptr;  // referenced while it is ours
  uint64_t current_id_ = 0;
  bool connected_ = false;
  std::set<uint64_t> hung_up_;  // ended by us: no event follows

  std::jthread thread_;  // last: joined before the members above go
};

}  // namespace bw
