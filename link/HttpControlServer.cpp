#include "link/HttpControlServer.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstring>
#include <optional>
#include <set>
#include <thread>

namespace bw {

namespace {

using Clock = std::chrono::steady_clock;

// One TCP connection, from accept to close.
struct Connection {
  int fd = -1;
  Clock::time_point accepted = Clock::now();
  Clock::time_point header_done{};  // valid once `phase` >= 1
  int phase = 0;  // 0 reading the header, 1 reading the body, 2 answering
};

// One request on a connection (there is only one per connection: every
// answer closes it).
struct Request {
  std::string target;  // as the client wrote it
  std::string body;
  bool checked = false;    // the header block has been looked at
  bool refused = false;    // an answer went out before the body was read
  bool too_large = false;  // the body passed the cap; the rest is dropped
};

std::string ClientAddress(MHD_Connection* c) {
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  if (info == nullptr || info->client_addr == nullptr) return "?";
  char text[INET6_ADDRSTRLEN] = {};
  const sockaddr* a = info->client_addr;
  if (a->sa_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a)->sin_addr, text,
              sizeof text);
    return text;
  }
  if (a->sa_family == AF_INET6) {
    const in6_addr& addr = reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr;
    if (IN6_IS_ADDR_V4MAPPED(&addr)) {
      inet_ntop(AF_INET, &addr.s6_addr[12], text, sizeof text);
    } else {
      inet_ntop(AF_INET6, &addr, text, sizeof text);
    }
    return text;
  }
  return "?";
}

MHD_Result Queue(MHD_Connection* c, const HttpResponse& r) {
  MHD_Response* response = MHD_create_response_from_buffer(
      r.body.size(), const_cast<char*>(r.body.data()), MHD_RESPMEM_MUST_COPY);
  if (response == nullptr) return MHD_NO;
  MHD_set_response_options(
      response,
      static_cast<MHD_ResponseFlags>(MHD_RF_HTTP_VERSION_1_0_ONLY |
                                     MHD_RF_HTTP_VERSION_1_0_RESPONSE),
      MHD_RO_END);
  MHD_add_response_header(response, "Content-type", r.content_type.c_str());
  for (const auto& [name, value] : r.headers)
    MHD_add_response_header(response, name.c_str(), value.c_str());
  const MHD_Result queued = MHD_queue_response(c, r.status, response);
  MHD_destroy_response(response);
  return queued;
}

HttpResponse Refusal(int status, const char* text, const char* body) {
  HttpResponse r;
  r.status = status;
  r.status_text = text;
  r.body = body;
  return r;
}

Connection* ConnectionOf(MHD_Connection* c) {
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  return info ? static_cast<Connection*>(info->socket_context) : nullptr;
}

}  // namespace

namespace {

MHD_Result CollectHeader(void* cls, MHD_ValueKind, const char* name,
                         const char* value) {
  auto* request = static_cast<HttpRequest*>(cls);
  request->headers.emplace(LowerCase(name ? name : ""), value ? value : "");
  return MHD_YES;
}

void IgnoreLibraryLog(void*, const char*, va_list) {}

}  // namespace

// The open connections, and the reaper that closes those whose header or
// body takes too long. Shutting a socket down (never closing it: the
// library owns it) makes the library's read fail, and it closes.
struct HttpControlServer::Connections {
  explicit Connections(const HttpLimits& limits) : limits(limits) {
    reaper = std::jthread([this](std::stop_token stop) { Reap(stop); });
  }
  void Add(Connection* c) {
    std::lock_guard lock(mutex);
    open.insert(c);
  }
  void Remove(Connection* c) {
    std::lock_guard lock(mutex);
    open.erase(c);
  }
  void SetPhase(Connection* c, int phase) {
    std::lock_guard lock(mutex);
    if (phase == 1) c->header_done = Clock::now();
    c->phase = phase;
  }
  int Answering() {
    std::lock_guard lock(mutex);
    int n = 0;
    for (const Connection* c : open) n += c->phase == 2;
    return n;
  }
  void Reap(std::stop_token stop) {
    using std::chrono::milliseconds;
    std::unique_lock lock(mutex);
    while (!stop.stop_requested()) {
      wake.wait_for(lock, stop, milliseconds(50), [] { return false; });
      const Clock::time_point now = Clock::now();
      for (Connection* c : open) {
        const bool late_header =
            c->phase == 0 &&
            now - c->accepted > milliseconds(limits.header_timeout_ms);
        const bool late_body =
            c->phase == 1 &&
            now - c->header_done > milliseconds(limits.body_timeout_ms);
        if ((late_header || late_body) && c->fd >= 0) {
          ::shutdown(c->fd, SHUT_RDWR);
          c->fd = -1;
        }
      }
    }
  }

  const HttpLimits limits;
  std::mutex mutex;
  std::condition_variable_any wake;
  std::set<Connection*> open;  // guarded by mutex
  std::jthread reaper;         // last
};

struct HttpControlServer::Callbacks {
  static void* Started(void*, const char* uri, MHD_Connection*) {
    auto* request = new Request;
    request->target = uri ? uri : "";
    return request;
  }

  static void Completed(void*, MHD_Connection*, void** context,
                        MHD_RequestTerminationCode) {
    delete static_cast<Request*>(*context);
    *context = nullptr;
  }

  static void Notify(void* cls, MHD_Connection* c, void** context,
                     MHD_ConnectionNotificationCode code) {
    auto* self = static_cast<HttpControlServer*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      auto* connection = new Connection;
      const MHD_ConnectionInfo* info =
          MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
      if (info) connection->fd = info->connect_fd;
      self->connections_->Add(connection);
      *context = connection;
    } else {
      auto* connection = static_cast<Connection*>(*context);
      if (connection == nullptr) return;
      self->connections_->Remove(connection);
      delete connection;
      *context = nullptr;
    }
  }

  static std::optional<HttpResponse> CheckHeader(HttpControlServer* self,
                                                 MHD_Connection* c,
                                                 const char* method,
                                                 const char* version,
                                                 const Request& request) {
    if (self->guard_.IsBlocked(ClientAddress(c), self->loop_.Tick())) {
      HttpResponse r = Refusal(429, "Too Many Requests",
                               "Too many failed logins from this address; "
                               "try again later.");
      r.headers.emplace_back("Retry-After",
                             std::to_string(LoginGuard::kBlockMs / 1000));
      return r;
    }
    HttpRequest headers;
    MHD_get_connection_values(c, MHD_HEADER_KIND, &CollectHeader, &headers);
    size_t size =
        std::strlen(method) + request.target.size() + std::strlen(version) + 4;
    for (const auto& [name, value] : headers.headers)
      size += name.size() + value.size() + 4;
    if (size > self->limits_.max_header) {
      return Refusal(431, "Request Header Fields Too Large",
                     "The request's header is too large.");
    }
    const std::string length = headers.Header("content-length");
    if (!length.empty()) {
      // Only the digits matter, and no number of them is taken as a size.
      size_t digits = 0;
      while (digits < length.size() &&
             std::isdigit(static_cast<unsigned char>(length[digits])))
        ++digits;
      const std::string_view number(length.data(), digits);
      const std::string max = std::to_string(self->limits_.max_body);
      const size_t significant = number.find_first_not_of('0');
      const std::string_view value = significant == std::string_view::npos
                                         ? "0"
                                         : number.substr(significant);
      if (value.size() > max.size() ||
          (value.size() == max.size() && std::string(value) > max))
        return Refusal(413, "Content Too Large", "The request is too large.");
    }
    return std::nullopt;
  }

  static HttpResponse Serve(HttpControlServer* self, MHD_Connection* c,
                            const char* method, const char* version,
                            const Request& raw) {
    HttpRequest request;
    request.method = HttpMethodFromText(method);
    request.version = version;
    MHD_get_connection_values(c, MHD_HEADER_KIND, &CollectHeader, &request);
    request.SetTarget(raw.target);
    request.TakeCredentials();
    request.body = raw.body;
    if (request.method == HttpMethod::kPost)
      ParseFields(request.body, request.form_fields);
    ControlPageSettings settings;
    {
      std::lock_guard lock(self->settings_mutex_);
      settings = self->settings_;
    }
    HttpResponse response =
        ControlPage::Handle(request, settings, self->station_);
    const std::string address = ClientAddress(c);
    if (response.failed_login) {
      if (self->guard_.RecordFailure(address, self->loop_.Tick()) &&
          self->on_blocked_)
        self->on_blocked_(address);
    } else if (!settings.user.empty()) {
      self->guard_.RecordSuccess(address);
    }
    return response;
  }

  static MHD_Result Answer(void* cls, MHD_Connection* c, const char*,
                           const char* method, const char* version,
                           const char* data, size_t* data_size,
                           void** context) {
    auto* self = static_cast<HttpControlServer*>(cls);
    auto* request = static_cast<Request*>(*context);
    if (request == nullptr) return MHD_NO;
    Connection* connection = ConnectionOf(c);
    if (!request->checked) {
      request->checked = true;
      if (connection) self->connections_->SetPhase(connection, 1);
      if (const std::optional<HttpResponse> refusal =
              CheckHeader(self, c, method, version, *request)) {
        request->refused = true;
        return Queue(c, *refusal);
      }
      return MHD_YES;
    }
    if (*data_size > 0) {
      // The library takes no answer in the middle of a body: one that
      // grows too large is dropped as it comes, and refused at its end
      // (which the body's time limit keeps near).
      if (!request->refused && !request->too_large) {
        if (request->body.size() + *data_size > self->limits_.max_body) {
          request->too_large = true;
          request->body.clear();
          request->body.shrink_to_fit();
        } else {
          request->body.append(data, *data_size);
        }
      }
      *data_size = 0;
      return MHD_YES;
    }
    if (request->refused) return MHD_YES;
    if (request->too_large) {
      request->refused = true;
      return Queue(
          c, Refusal(413, "Content Too Large", "The request is too large."));
    }
    if (connection) self->connections_->SetPhase(connection, 2);
    return Queue(c, Serve(self, c, method, version, *request));
  }
};

HttpControlServer::HttpControlServer(MessageLoop& loop, HttpLimits limits)
    : loop_(loop), limits_(limits), station_(loop) {}

HttpControlServer::~HttpControlServer() { Stop(); }

void HttpControlServer::SetCredentials(std::string user, std::string password) {
  std::lock_guard lock(settings_mutex_);
  settings_.user = std::move(user);
  settings_.password = std::move(password);
}

void HttpControlServer::SetPageSettings(bool hour24, bool patch_device) {
  std::lock_guard lock(settings_mutex_);
  settings_.hour24 = hour24;
  settings_.patch_device = patch_device;
}

void HttpControlServer::SetBlockedReport(
    std::function<void(const std::string&)> on_blocked) {
  Stop();
  on_blocked_ = std::move(on_blocked);
}

bool HttpControlServer::Start(uint16_t port) {
  Stop();
  connections_ = std::make_unique<Connections>(limits_);
  station_.Open();
  const unsigned base = MHD_USE_THREAD_PER_CONNECTION |
                        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_POLL |
                        MHD_USE_ITC | MHD_USE_ERROR_LOG;
  // The idle limit of the library backs up the reaper's.
  const unsigned idle_s = std::max(
      1u, (std::max(limits_.header_timeout_ms, limits_.body_timeout_ms) + 999) /
              1000);
  for (const unsigned flags : {base | MHD_USE_DUAL_STACK, base}) {
    daemon_ = MHD_start_daemon(
        flags, port, nullptr, nullptr, &Callbacks::Answer, this,
        MHD_OPTION_URI_LOG_CALLBACK, &Callbacks::Started, this,
        MHD_OPTION_NOTIFY_COMPLETED, &Callbacks::Completed, this,
        MHD_OPTION_NOTIFY_CONNECTION, &Callbacks::Notify, this,
        MHD_OPTION_CONNECTION_LIMIT, limits_.max_connections,
        MHD_OPTION_CONNECTION_TIMEOUT, idle_s,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT,
        static_cast<size_t>(limits_.max_header * 4 + 4096),
        MHD_OPTION_LISTEN_BACKLOG_SIZE, 64u, MHD_OPTION_EXTERNAL_LOGGER,
        &IgnoreLibraryLog, nullptr, MHD_OPTION_END);
    if (daemon_ != nullptr) break;
  }
  if (daemon_ == nullptr) {
    connections_.reset();
    return false;
  }
  return true;
}

uint16_t HttpControlServer::Port() const {
  if (daemon_ == nullptr) return 0;
  const MHD_DaemonInfo* info =
      MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
  return info ? info->port : 0;
}

int HttpControlServer::Answering() const {
  return connections_ ? connections_->Answering() : 0;
}

void HttpControlServer::Stop() {
  if (daemon_ == nullptr) return;
  const MHD_socket listening = MHD_quiesce_daemon(daemon_);
  station_.Close(5000);  // nobody waits for the station any more
  for (int i = 0; i < 100 && connections_->Answering() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  MHD_stop_daemon(daemon_);
  daemon_ = nullptr;
  if (listening != MHD_INVALID_SOCKET) ::close(listening);
  connections_.reset();
}

}  // namespace bw
