#include "platform/telephony/LinphoneStack.h"

#include <linphone/core.h>
#include <linphone/factory.h>
#include <linphone/logging.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/telephony/CallAudio.h"
#include "platform/telephony/LinphoneSoundCard.h"

namespace bw {
namespace {

// The core's settings: nothing beyond what is set here and in CreateCore.
// No ringing sounds (the patch controller announces rings on the air).
constexpr char kCoreConfig[] =
    "[sound]\n"
    "echocancellation=0\n"
    "local_ring=\n"
    "remote_ring=\n"
    "[sip]\n"
    "inc_timeout=300\n"
    "[storage]\n"
    "backend=sqlite3\n"
    "uri=:memory:\n"
    "[misc]\n"
    "max_calls=1\n"
    "conference_server_enabled=0\n"
    "[video]\n"
    "capture=0\n"
    "display=0\n";

// How long Stop waits for the registrar to confirm the unregistration.
constexpr auto kUnregisterWait = std::chrono::milliseconds(40);

LinphoneStack* StackOf(LinphoneCore* core) {
  return static_cast<LinphoneStack*>(linphone_core_cbs_get_user_data(
      linphone_core_get_current_callbacks(core)));
}

uint64_t IdOf(LinphoneCall* call) {
  return reinterpret_cast<uintptr_t>(linphone_call_get_user_data(call));
}

// The status that ended a request; a request that got no answer at all
// counts as 408 (Request Timeout), as a proxy would say.
int StatusOf(const LinphoneErrorInfo* info) {
  const int code = info ? linphone_error_info_get_protocol_code(info) : 0;
  return code > 0 ? code : 408;
}

void KeepOnlyG711(LinphoneCore* core) {
  bctbx_list_t* types = linphone_core_get_audio_payload_types(core);
  for (bctbx_list_t* it = types; it != nullptr; it = it->next) {
    auto* type = static_cast<LinphonePayloadType*>(it->data);
    const std::string mime = linphone_payload_type_get_mime_type(type);
    const bool keep =
        (mime == "PCMU" || mime == "PCMA" || mime == "telephone-event") &&
        linphone_payload_type_get_clock_rate(type) == CallAudio::kRate;
    linphone_payload_type_enable(type, keep);
  }
  bctbx_list_free_with_data(types, reinterpret_cast<bctbx_list_free_func>(
                                       linphone_payload_type_unref));
}

}  // namespace

struct LinphoneStack::CoreEvents {
  static void CallState(LinphoneCore* core, LinphoneCall* call,
                        LinphoneCallState state, const char*) {
    StackOf(core)->OnCallState(call, state);
  }
  static void Digit(LinphoneCore* core, LinphoneCall* call, int dtmf) {
    StackOf(core)->OnDigit(call, dtmf);
  }
  static void Registration(LinphoneCore* core, LinphoneAccount* account,
                           LinphoneRegistrationState state, const char*) {
    int code = 0;
    if (state == LinphoneRegistrationFailed) {
      code = StatusOf(linphone_account_get_error_info(account));
    }
    StackOf(core)->OnRegistration(state, code);
  }
};

bool LinphoneStack::Start(const SipAccount& account, CallAudio& audio,
                          Listener listener) {
  Stop();
  account_ = account;
  audio_ = &audio;
  listener_ = std::move(listener);
  thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
  return true;
}

void LinphoneStack::Stop() {
  if (!thread_.joinable()) return;
  thread_.request_stop();
  wake_.notify_all();
  thread_.join();
  std::lock_guard lock(mutex_);
  queued_.clear();
}

uint64_t LinphoneStack::Call(const std::string& uri) {
  const uint64_t id = next_call_++;
  Queue([this, id, uri] {
    if (current_ != nullptr) {
      hung_up_.insert(current_id_);
      linphone_call_terminate(current_);
    }
    LinphoneAddress* address = linphone_core_interpret_url(core_, uri.c_str());
    LinphoneCall* call =
        address ? linphone_core_invite_address(core_, address) : nullptr;
    if (address) linphone_address_unref(address);
    if (call == nullptr) {
      Emit({SipEvent::Kind::kFailed, id, 400, 0});  // Bad Request
      return;
    }
    linphone_call_set_user_data(call, reinterpret_cast<void*>(id));
    if (current_ != nullptr) linphone_call_unref(current_);
    current_ = linphone_call_ref(call);
    current_id_ = id;
    connected_ = false;
  });
  return id;
}

void LinphoneStack::Answer(uint64_t call) {
  Queue([this, call] {
    if (current_ != nullptr && current_id_ == call && !connected_) {
      linphone_call_accept(current_);
    }
  });
}

void LinphoneStack::Hangup(uint64_t call) {
  Queue([this, call] {
    if (current_ != nullptr && current_id_ == call) {
      hung_up_.insert(call);
      linphone_call_terminate(current_);
    }
  });
}

void LinphoneStack::Queue(std::function<void()> request) {
  {
    std::lock_guard lock(mutex_);
    queued_.push_back(std::move(request));
  }
  wake_.notify_all();
}

void LinphoneStack::RunQueued() {
  std::deque<std::function<void()>> now;
  {
    std::lock_guard lock(mutex_);
    now.swap(queued_);
  }
  for (auto& request : now) request();
}

void LinphoneStack::Emit(SipEvent event) {
  if (listener_) listener_(event);
}

LinphoneCore* LinphoneStack::CreateCore() {
  LinphoneFactory* factory = linphone_factory_get();
  // Whatever the core still keeps in files (call history, ZRTP secrets)
  // goes into a folder of this core's own, removed when it stops.
  const char* tmp = std::getenv("TMPDIR");
  std::string folder =
      std::string(tmp && *tmp ? tmp : "/tmp") + "/bw-sip-XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) return nullptr;
  private_folder_ = folder;
  folder += "/";  // the core appends file names to it as they are
  linphone_factory_set_data_dir(factory, folder.c_str());
  linphone_factory_set_config_dir(factory, folder.c_str());
  LinphoneConfig* config =
      linphone_factory_create_config_from_string(factory, kCoreConfig);
  LinphoneCore* core =
      linphone_factory_create_core_with_config_3(factory, config, nullptr);
  linphone_config_unref(config);
  if (core == nullptr) return nullptr;

  LinphoneCoreCbs* cbs = linphone_factory_create_core_cbs(factory);
  linphone_core_cbs_set_call_state_changed(cbs, CoreEvents::CallState);
  linphone_core_cbs_set_dtmf_received(cbs, CoreEvents::Digit);
  linphone_core_cbs_set_account_registration_state_changed(
      cbs, CoreEvents::Registration);
  linphone_core_cbs_set_user_data(cbs, this);
  linphone_core_add_callbacks(core, cbs);
  linphone_core_cbs_unref(cbs);

  LinphoneTransports* transports = linphone_factory_create_transports(factory);
  const int port =
      account_.local_port > 0 ? account_.local_port : LC_SIP_TRANSPORT_RANDOM;
  const bool tcp = account_.transport == "tcp";
  linphone_transports_set_udp_port(transports, tcp ? 0 : port);
  linphone_transports_set_tcp_port(transports, tcp ? port : 0);
  linphone_transports_set_tls_port(transports, 0);
  linphone_transports_set_dtls_port(transports, 0);
  linphone_core_set_transports(core, transports);
  linphone_transports_unref(transports);

  linphone_core_set_audio_port(core, -1);  // any free pair
  linphone_core_enable_ipv6(core, FALSE);
  linphone_core_enable_echo_cancellation(core, FALSE);
  linphone_core_enable_video_capture(core, FALSE);
  linphone_core_enable_video_display(core, FALSE);
  linphone_core_set_ring(core, nullptr);
  linphone_core_set_ringback(core, nullptr);
  linphone_core_set_use_rfc2833_for_dtmf(core, TRUE);
  linphone_core_set_use_info_for_dtmf(core, FALSE);
  linphone_core_set_inc_timeout(core, 300);
  linphone_core_set_user_agent(core, "Bellwarden", "1.0");
  KeepOnlyG711(core);

  const std::string card =
      AddCallSoundCard(linphone_core_get_ms_factory(core), *audio_);
  linphone_core_set_capture_device(core, card.c_str());
  linphone_core_set_playback_device(core, card.c_str());
  linphone_core_set_ringer_device(core, card.c_str());
  linphone_core_set_media_device(core, card.c_str());
  return core;
}

void LinphoneStack::Run(std::stop_token stop) {
  // The stack's own log goes to standard error only when asked for
  // (BW_SIP_LOG set), for diagnosing a provider's replies.
  linphone_logging_service_set_log_level(linphone_logging_service_get(),
                                         std::getenv("BW_SIP_LOG")
                                             ? LinphoneLogLevelMessage
                                             : LinphoneLogLevelFatal);
  core_ = CreateCore();
  if (core_ == nullptr || linphone_core_start(core_) != 0) {
    if (core_) linphone_core_unref(core_);
    core_ = nullptr;
    RemovePrivateFolder();
    Emit({SipEvent::Kind::kStartFailed, 0, 0, 0});
    return;
  }
  // The station's address, and its account when it has a registrar.
  const std::string scheme_tail =
      account_.transport == "tcp" ? ";transport=tcp" : "";
  const std::string user = account_.user.empty() ? "station" : account_.user;
  if (account_.registrar.empty()) {
    linphone_core_set_primary_contact(
        core_, ("sip:" + user + "@127.0.0.1" + scheme_tail).c_str());
  } else {
    LinphoneFactory* factory = linphone_factory_get();
    const std::string host = account_.registrar;
    LinphoneAccountParams* params = linphone_core_create_account_params(core_);
    LinphoneAddress* identity = linphone_factory_create_address(
        factory, ("sip:" + user + "@" + host).c_str());
    if (identity)
      linphone_account_params_set_identity_address(params, identity);
    linphone_account_params_set_server_addr(
        params, ("sip:" + host + scheme_tail).c_str());
    linphone_account_params_enable_register(params, TRUE);
    LinphoneAccount* acc = linphone_core_create_account(core_, params);
    linphone_core_add_account(core_, acc);
    linphone_core_set_default_account(core_, acc);
    linphone_account_unref(acc);
    linphone_account_params_unref(params);
    if (identity) linphone_address_unref(identity);
    const std::string auth_user =
        account_.auth_user.empty() ? user : account_.auth_user;
    LinphoneAuthInfo* auth = linphone_factory_create_auth_info(
        factory, user.c_str(), auth_user.c_str(), account_.password.c_str(),
        nullptr, nullptr, nullptr);
    linphone_core_add_auth_info(core_, auth);
    linphone_auth_info_unref(auth);
  }
  LinphoneTransports* used = linphone_core_get_transports_used(core_);
  const int port = account_.transport == "tcp"
                       ? linphone_transports_get_tcp_port(used)
                       : linphone_transports_get_udp_port(used);
  linphone_transports_unref(used);
  if (port <= 0) {  // the core starts all the same when its port is taken
    linphone_core_stop(core_);
    linphone_core_unref(core_);
    core_ = nullptr;
    RemovePrivateFolder();
    Emit({SipEvent::Kind::kStartFailed, 0, 0, 0});
    return;
  }
  Emit({SipEvent::Kind::kStarted, 0, port, 0});

  using namespace std::chrono_literals;
  while (!stop.stop_requested()) {
    RunQueued();
    linphone_core_iterate(core_);
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, stop, 20ms, [this] { return !queued_.empty(); });
  }

  listener_ = nullptr;  // nothing is told after Stop
  linphone_core_terminate_all_calls(core_);
  if (current_ != nullptr) linphone_call_unref(current_);
  current_ = nullptr;
  Unregister();
  // Nothing more goes out: the core's stop then waits for no one.
  linphone_core_set_network_reachable(core_, FALSE);
  linphone_core_stop(core_);
  linphone_core_unref(core_);
  core_ = nullptr;
  RemovePrivateFolder();
}

void LinphoneStack::Unregister() {
  // Stop is waited for by the main thread: the registrar gets a brief
  // moment to confirm, and a registrar that does not answer (gone, or
  // dropping packets) cannot hold the station for the seconds the core
  // would wait. An unconfirmed registration simply expires.
  linphone_core_iterate(core_);  // the calls' BYEs go out
  LinphoneAccount* account = linphone_core_get_default_account(core_);
  if (account == nullptr) return;
  LinphoneAccountParams* params =
      linphone_account_params_clone(linphone_account_get_params(account));
  linphone_account_params_enable_register(params, FALSE);
  linphone_account_set_params(account, params);
  linphone_account_params_unref(params);
  using namespace std::chrono_literals;
  const auto until = std::chrono::steady_clock::now() + kUnregisterWait;
  while (std::chrono::steady_clock::now() < until) {
    linphone_core_iterate(core_);
    const LinphoneRegistrationState state = linphone_account_get_state(account);
    if (state == LinphoneRegistrationCleared ||
        state == LinphoneRegistrationFailed ||
        state == LinphoneRegistrationNone) {
      return;
    }
    std::this_thread::sleep_for(5ms);
  }
}

void LinphoneStack::RemovePrivateFolder() {
  if (private_folder_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(private_folder_, ignored);
  private_folder_.clear();
}

void LinphoneStack::OnCallState(LinphoneCall* call, int state) {
  switch (state) {
    case LinphoneCallIncomingReceived: {
      if (current_ != nullptr && current_ != call) {
        linphone_call_decline(call, LinphoneReasonBusy);
        return;
      }
      const uint64_t id = next_call_++;
      linphone_call_set_user_data(call, reinterpret_cast<void*>(id));
      current_ = linphone_call_ref(call);
      current_id_ = id;
      connected_ = false;
      if (audio_) audio_->Clear();
      Emit({SipEvent::Kind::kIncoming, id, 0, 0});
      return;
    }
    case LinphoneCallConnected:
      if (call != current_) return;
      connected_ = true;
      if (audio_) audio_->Clear();
      Emit({SipEvent::Kind::kConnected, current_id_, 0, 0});
      return;
    case LinphoneCallError:
    case LinphoneCallEnd: {
      const uint64_t id = IdOf(call);
      if (id == 0) return;  // refused as busy: never ours
      const bool ours = hung_up_.erase(id) > 0;
      const bool was_current = call == current_;
      const bool answered = was_current && connected_;
      const bool incoming = linphone_call_get_dir(call) == LinphoneCallIncoming;
      if (was_current) {
        linphone_call_unref(current_);
        current_ = nullptr;
        current_id_ = 0;
        connected_ = false;
      }
      if (ours || !was_current) return;
      if (answered || incoming) {
        Emit({SipEvent::Kind::kEnded, id, 0, 0});
      } else {
        Emit({SipEvent::Kind::kFailed, id,
              StatusOf(linphone_call_get_error_info(call)), 0});
      }
      return;
    }
    default:
      return;
  }
}

void LinphoneStack::OnDigit(LinphoneCall* call, int digit) {
  if (call != current_ || !connected_) return;
  Emit({SipEvent::Kind::kDigit, current_id_, 0, static_cast<char>(digit)});
}

void LinphoneStack::OnRegistration(int state, int code) {
  if (state == LinphoneRegistrationOk) {
    Emit({SipEvent::Kind::kRegistered, 0, 200, 0});
  } else if (state == LinphoneRegistrationFailed) {
    Emit({SipEvent::Kind::kRegistrationFailed, 0, code, 0});
  }
}

}  // namespace bw
