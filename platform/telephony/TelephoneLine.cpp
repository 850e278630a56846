#include "platform/telephony/TelephoneLine.h"

#include <cstdio>

#include "platform/MessageIds.h"
#include "platform/MessageLoop.h"
#include "platform/telephony/LineEvent.h"
#include "platform/telephony/LinphoneStack.h"

namespace bw {

TelephoneLine::TelephoneLine(MessageLoop& loop,
                             std::vector<SipAccount> accounts,
                             DialingLocation location, StackMaker make_stack)
    : loop_(loop),
      accounts_(std::move(accounts)),
      location_(std::move(location)),
      make_stack_(std::move(make_stack)),
      self_(std::make_shared<TelephoneLine*>(this)) {
  if (!make_stack_) {
    make_stack_ = [] { return std::make_unique<LinphoneStack>(); };
  }
}

TelephoneLine::~TelephoneLine() { Close(); }

bool TelephoneLine::Open(int device_id, bool notify) {
  Close();
  device_id_ = device_id;
  notify_ = notify;
  if (device_id == -1) return true;
  if (device_id < 0 || device_id >= static_cast<int>(accounts_.size())) {
    last_result_ = kLineErrorBadDevice;
    return false;
  }
  const SipAccount& account = accounts_[static_cast<size_t>(device_id)];
  registration_ =
      account.registrar.empty() ? Registration::kNone : Registration::kPending;
  stack_ = make_stack_();
  std::weak_ptr<TelephoneLine*> weak = self_;
  const uint64_t session = session_;
  MessageLoop* loop = &loop_;
  const bool started = stack_->Start(
      account, audio_, [weak, session, loop](const SipEvent& event) {
        loop->PostCall([weak, session, event] {
          auto self = weak.lock();
          if (self && (*self)->session_ == session)
            (*self)->OnStackEvent(event);
        });
      });
  if (!started) {
    stack_.reset();
    last_result_ = kLineErrorStackFailed;
    return false;
  }
  last_result_ = 0;
  return true;
}

void TelephoneLine::Close() {
  DropCall();
  if (stack_) stack_->Stop();
  stack_.reset();
  ++session_;
  device_id_ = -1;
  stack_failed_ = false;
  registration_ = Registration::kNone;
  registration_status_ = 0;
  local_port_ = 0;
}

int TelephoneLine::EnumerateDevices(std::vector<std::string>& list) const {
  int count = 0;
  for (const SipAccount& account : accounts_) {
    list.push_back(std::to_string(count) + "=" + account.name);
    ++count;
  }
  return count;
}

bool TelephoneLine::PlaceCall(const std::string& dialable) {
  DropCall();
  if (!stack_ || stack_failed_) {
    last_result_ = stack_failed_ ? kLineErrorStackFailed : kLineErrorNotOpen;
    return false;
  }
  const std::string uri =
      SipUriFor(dialable, accounts_[static_cast<size_t>(device_id_)]);
  if (uri.empty()) {
    last_result_ = kLineErrorBadAddress;
    return false;
  }
  audio_.Clear();
  call_ = stack_->Call(uri);
  last_result_ = 0;
  return true;
}

bool TelephoneLine::Answer() {
  if (!stack_ || call_ == 0 || !offered_) {
    last_result_ = kLineErrorNoCall;
    return false;
  }
  stack_->Answer(call_);
  last_result_ = 0;
  return true;
}

void TelephoneLine::DropCall() {
  if (call_ == 0) return;
  if (stack_) stack_->Hangup(call_);
  call_ = 0;
  offered_ = false;
  connected_ = false;
  ++ring_generation_;
}

void TelephoneLine::GetWaveIDs(int& wave_in, int& wave_out) const {
  wave_in = call_ != 0 ? kCallWaveInDevice : -1;
  wave_out = call_ != 0 ? kCallWaveOutDevice : -1;
}

void TelephoneLine::TranslateNumber(const std::string& digits,
                                    std::string& dialable,
                                    std::string& displayable,
                                    bool& long_distance) const {
  const TranslatedNumber t = bw::TranslateNumber(digits, location_);
  dialable = t.dialable;
  displayable = t.displayable;
  long_distance = t.long_distance;
}

void TelephoneLine::Notify(uintptr_t code, intptr_t value) {
  if (notify_) loop_.Post(WM_PATCH_LINE_EVENT, code, value);
}

void TelephoneLine::ScheduleRing() {
  std::weak_ptr<TelephoneLine*> weak = self_;
  const uint64_t generation = ring_generation_;
  loop_.PostDelayed(kRingRepeatMs, [weak, generation] {
    auto self = weak.lock();
    if (!self) return;
    TelephoneLine& line = **self;
    if (line.ring_generation_ != generation || !line.offered_) return;
    line.Notify(kLineRinging, 0);
    line.ScheduleRing();
  });
}

void TelephoneLine::OnStackEvent(const SipEvent& event) {
  using Kind = SipEvent::Kind;
  switch (event.kind) {
    case Kind::kStarted:
      local_port_ = event.code;
      return;
    case Kind::kStartFailed:
      stack_failed_ = true;
      last_result_ = kLineErrorStackFailed;
      if (call_ != 0) {
        call_ = 0;
        Notify(kLineRequestFailed, kSipStackUnavailable);
      }
      return;
    case Kind::kRegistered:
      registration_ = Registration::kRegistered;
      registration_status_ = 200;
      return;
    case Kind::kRegistrationFailed:
      registration_ = Registration::kFailed;
      registration_status_ = event.code;
      return;
    case Kind::kIncoming:
      if (call_ != 0) return;  // the stack refuses a second call itself
      call_ = event.call;
      offered_ = true;
      connected_ = false;
      ++ring_generation_;
      Notify(kLineRinging, 0);
      ScheduleRing();
      return;
    default:
      break;
  }
  if (event.call != call_ || call_ == 0) return;  // a call we dropped
  switch (event.kind) {
    case Kind::kConnected:
      offered_ = false;
      connected_ = true;
      ++ring_generation_;
      Notify(kLineConnected, 0);
      return;
    case Kind::kFailed:
      call_ = 0;
      offered_ = connected_ = false;
      ++ring_generation_;
      Notify(kLineRequestFailed, event.code);
      return;
    case Kind::kEnded:
      call_ = 0;
      offered_ = connected_ = false;
      ++ring_generation_;
      Notify(kLineCallEnded, 0);
      return;
    case Kind::kDigit:
      if (connected_) Notify(kLineDigit, event.digit);
      return;
    default:
      return;
  }
}

}  // namespace bw
