#include "link/ControlPage.h"

#include <nlohmann/json.hpp>

#include "link/CrossSite.h"
#include "platform/TimeFormat.h"
#include "resources/ControlPageTemplate.h"

namespace bw {

namespace {

constexpr char kUnauthorized[] = "The credentials supplied are not correct.";
constexpr char kNotFound[] =
    "The requested page was not found.  Please check the URL and try again.";
constexpr char kCrossSite[] = "Requests from pages of other sites are refused.";
constexpr char kNoStation[] = "The station is not answering.";

void SetStatus(HttpResponse& response, int code, const char* text,
               std::string body) {
  response.status = code;
  response.status_text = text;
  response.body = std::move(body);
}

bool Authorized(const HttpRequest& request, const ControlPageSettings& s) {
  if (s.user.empty()) return true;
  // Both compared whatever the first gives, so the time tells nothing.
  const bool user_ok = ConstantTimeEquals(request.user, s.user);
  const bool password_ok = ConstantTimeEquals(request.password, s.password);
  return user_ok && password_ok;
}

const char* OnOff(bool on) { return on ? "enabled" : "disabled"; }

// Runs the form's commands; returns the message text.
std::string RunForm(const HttpRequest& request, const StationStatus& before,
                    const ControlPageSettings& settings, StationLink& station) {
  const FieldMap& fields = request.form_fields;
  std::string messages;
  auto flag = [&](const char* field, bool current, RemoteCommandCode code,
                  const char* what) {
    const bool on = fields.count(field) > 0;
    if (on == current) return;
    station.RemoteCommand(code, on ? 1 : 0, {});
    messages += std::string("<b>") + what + " " + OnOff(on) + ".</b><br>";
  };
  auto given = [&](const char* field) {
    const auto it = fields.find(field);
    return it != fields.end() && !it->second.empty();
  };
  flag("tx", before.transmitter_enabled, kSetTransmitterEnabled, "Transmitter");
  flag("annc", before.announcements_enabled, kSetAnnouncementsEnabled,
       "Announcements");
  if (settings.patch_device) {
    flag("fwd", before.forward_patch_enabled, kSetForwardPatchEnabled,
         "Forward patch");
    flag("rev", before.reverse_patch_enabled, kSetReversePatchEnabled,
         "Reverse patch");
  }
  if (given("cwtest")) {
    station.RemoteCommand(kSendCwText, 0, "VVV");
    messages += "<b>CW test sent.</b><br>";
  }
  if (given("evtstop")) {
    station.RemoteCommand(kStopRunningEvent, 0, {});
    messages += "<b>Event stopped.</b><br>";
  }
  for (const auto& [name, value] : fields) {
    if (!name.starts_with("evt_")) continue;
    const std::string event = name.substr(4);
    station.RemoteCommand(kRunEventByName, 0, event);
    messages += "<b>Started event \"" + EscapeHtml(event) + "\".</b><br>";
    break;
  }
  return messages;
}

std::string Checkbox(const char* name, bool on, const char* label) {
  return std::string("<input type=checkbox name=\"") + name + "\" " +
         (on ? "checked" : "") + ">" + label + "<br>";
}

void Substitute(std::string& body, const std::string& key,
                const std::string& value) {
  const std::string mark = "<%=" + key + "%>";
  for (size_t at = body.find(mark); at != std::string::npos;
       at = body.find(mark, at + value.size())) {
    body.replace(at, mark.size(), value);
  }
}

std::string FillPage(const StationStatus& s, const std::string& messages,
                     const ControlPageSettings& settings) {
  std::string body(ControlPageTemplate());
  std::string boxes =
      Checkbox("TX", s.transmitter_enabled, "Transmitter Enabled") +
      Checkbox("Annc", s.announcements_enabled, "Announcements Enabled");
  if (settings.patch_device) {
    boxes += Checkbox("Fwd", s.forward_patch_enabled, "Forward Patch Enabled") +
             Checkbox("Rev", s.reverse_patch_enabled, "Reverse Patch Enabled");
  }
  std::string events;
  for (const std::string& name : s.event_names) {
    const std::string safe = EscapeHtml(name);
    events += "<input type=radio name=\"evt_" + safe +
              "\"><font color=blue>Run Event: &quot;" + safe +
              "&quot;</font><br>";
  }
  const std::string status =
      "Last Transmission: " +
      ControlPage::TimeText(s.last_transmission, settings.hour24) +
      "<br>Last ID: " +
      ControlPage::TimeText(s.last_identification, settings.hour24) +
      "<br>Autopatch: " + EscapeHtml(s.patch_state_text);
  // The message text goes in last: it may quote the other placeholders.
  Substitute(body, "call", EscapeHtml(s.callsign));
  Substitute(body, "status", status);
  Substitute(body, "nextevent", EscapeHtml(s.next_event_text));
  Substitute(body, "checkboxes", boxes);
  Substitute(body, "eventlist", events);
  Substitute(body, "msgs", messages);
  return body;
}

}  // namespace

std::string ControlPage::TimeText(std::time_t t, bool hour24) {
  if (t == 0) return "[never]";
  return EscapeHtml(FormatLocalTime(hour24 ? "%x %H:%M" : "%x %#I:%M %p", t));
}

std::string ControlPage::StatusJson(const StationStatus& s) {
  auto iso = [](std::time_t t) -> nlohmann::json {
    if (t == 0) return nullptr;
    std::tm tm{};
    if (gmtime_r(&t, &tm) == nullptr) return nullptr;
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
  };
  nlohmann::json doc = {
      {"callsign", s.callsign},
      {"mode", s.mode_text},
      {"transmitter_enabled", s.transmitter_enabled},
      {"transmitter_keyed", s.transmitter_keyed},
      {"carrier", s.carrier_present},
      {"last_transmission", iso(s.last_transmission)},
      {"last_identification", iso(s.last_identification)},
      {"next_event", s.next_event_text},
      {"patch_state", s.patch_state_text},
      {"announcements_enabled", s.announcements_enabled},
      {"forward_patch_enabled", s.forward_patch_enabled},
      {"reverse_patch_enabled", s.reverse_patch_enabled},
      {"events", s.event_names},
  };
  // Names from a damaged event file need not be UTF-8: replace, not fail.
  return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

HttpResponse ControlPage::Handle(const HttpRequest& request,
                                 const ControlPageSettings& settings,
                                 StationLink& station) {
  HttpResponse response;
  SetStatus(response, 200, "OK", {});
  if (!Authorized(request, settings)) {
    SetStatus(response, 401, "Unauthorized", kUnauthorized);
    response.headers.emplace_back("WWW-Authenticate",
                                  "Basic realm=\"Bellwarden\"");
    response.failed_login = true;
    return response;
  }
  const bool page = request.path == "/";
  if (!page && request.path != "/status.json") {
    SetStatus(response, 404, "Not found", kNotFound);
    return response;
  }
  const bool post = request.method == HttpMethod::kPost;
  if (post && IsCrossSiteRequest(request)) {
    SetStatus(response, 403, "Forbidden", kCrossSite);
    return response;
  }
  StationStatus before;
  if (!station.QueryStatus(before)) {
    SetStatus(response, 503, "Service Unavailable", kNoStation);
    return response;
  }
  if (!page) {
    response.content_type = "application/json";
    response.body = StatusJson(before);
    return response;
  }
  const std::string messages =
      post ? RunForm(request, before, settings, station) : std::string();
  StationStatus after;
  if (!station.QueryStatus(after)) {
    SetStatus(response, 503, "Service Unavailable", kNoStation);
    return response;
  }
  response.body = FillPage(after, messages, settings);
  return response;
}

}  // namespace bw
