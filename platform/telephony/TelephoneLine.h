// TelephoneLine: the station's one telephone line, a SIP account. It
// opens the account chosen for the autopatch, places and answers calls,
// hangs up, tells the patch controller about rings, connection, failures,
// digits and the end of a call through WM_PATCH_LINE_EVENT (LineEvent.h),
// gives the wave device numbers of the call's audio, and turns keyed
// digits into a dialable and a displayable number.
//
// The device list is the list of configured accounts, numbered from 0; a
// device ID of -1 only "initialises the service" (there is nothing to
// initialise, so it always succeeds). Requests return at once: a call that
// later fails arrives as (kLineRequestFailed, SIP status).
//
// Unlike a telephone modem's line, this one reports the far end hanging up
// (kLineCallEnded), so a patch ends with its call instead of keying the
// transmitter on a dead line until it times out.
//
// Threads: main thread only; the stack's events reach it through `loop`.
// Lifetime: `loop` must outlive the line.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/telephony/CallAudio.h"
#include "platform/telephony/DialingRules.h"
#include "platform/telephony/SipAccount.h"
#include "platform/telephony/SipStack.h"

namespace bw {

class MessageLoop;

class TelephoneLine {
 public:
  using StackMaker = std::function<std::unique_ptr<SipStack>()>;
  enum class Registration { kNone, kPending, kRegistered, kFailed };

  // `make_stack` makes the SIP stack of each Open; by default LinphoneStack.
  TelephoneLine(MessageLoop& loop, std::vector<SipAccount> accounts,
                DialingLocation location, StackMaker make_stack = {});
  ~TelephoneLine();
  TelephoneLine(const TelephoneLine&) = delete;
  TelephoneLine& operator=(const TelephoneLine&) = delete;

  // Close(), then opens account `device_id`. With `notify` the line posts
  // WM_PATCH_LINE_EVENT to the loop; without, it posts nothing. False (and
  // LastResult kLineErrorBadDevice or kLineErrorStackFailed) when the
  // account does not exist or the stack cannot start.
  bool Open(int device_id, bool notify);
  // Drops a call, stops the stack. Harmless when closed.
  void Close();
  // Appends "%d=%s" (number = account name) for each account; returns how
  // many.
  int EnumerateDevices(std::vector<std::string>& list) const;
  // DropCall(), then calls `dialable` (see SipUriFor). False, with
  // LastResult kLineErrorNotOpen or kLineErrorBadAddress, when there is no
  // line or nothing to call.
  bool PlaceCall(const std::string& dialable);
  // Answers the offered call; false (kLineErrorNoCall) without one, and
  // then nothing changes.
  bool Answer();
  // Hangs up (or refuses an offered call). No event follows.
  void DropCall();
  // The call's capture and playback device numbers (kCallWaveInDevice,
  // kCallWaveOutDevice); -1 for both while there is no call.
  void GetWaveIDs(int& wave_in, int& wave_out) const;
  void TranslateNumber(const std::string& digits, std::string& dialable,
                       std::string& displayable, bool& long_distance) const;
  int32_t LastResult() const { return last_result_; }

  // The current call's audio, for CallWaveIn and CallWaveOut.
  CallAudio& Audio() { return audio_; }
  bool HasCall() const { return call_ != 0; }
  bool IsConnected() const { return connected_; }
  // The account's registration (kNone for direct calls), its failure
  // status, and the SIP port the stack listens on (0 until known).
  Registration RegistrationState() const { return registration_; }
  int RegistrationStatus() const { return registration_status_; }
  int LocalPort() const { return local_port_; }

  static constexpr uint32_t kRingRepeatMs = 6000;

 private:
  void OnStackEvent(const SipEvent& event);
  void Notify(uintptr_t code, intptr_t value);
  void ScheduleRing();

  MessageLoop& loop_;
  const std::vector<SipAccount> accounts_;
  const DialingLocation location_;
  StackMaker make_stack_;
  CallAudio audio_;

  std::unique_ptr<SipStack> stack_;
  int device_id_ = -1;
  bool notify_ = false;
  bool stack_failed_ = false;
  uint64_t session_ = 0;  // bumped by Close: older stack events are dropped
  uint64_t call_ = 0;     // the current call, 0 when none
  bool offered_ = false;
  bool connected_ = false;
  uint64_t ring_generation_ = 0;
  int32_t last_result_ = 0;
  Registration registration_ = Registration::kNone;
  int registration_status_ = 0;
  int local_port_ = 0;
  // Shared with the calls posted to the loop; they do nothing once it is
  // gone.
  std::shared_ptr<TelephoneLine*> self_;
};

}  // namespace bw
