// libFuzzer target: the control page's handling of one request, from the
// parts the HTTP library hands over. The input is split into a request
// line ("METHOD TARGET"), header lines ("name: value") and, after an empty
// line, the body; the first header value named "x-event" becomes the name
// of a scheduled event the page lists. Besides crashes it checks that the
// answer is one the page may give, that a page leaves no placeholder
// behind, and that an event name adds no markup to the page.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "link/ControlPage.h"

namespace bw {
namespace {

class FuzzStation final : public StationLink {
 public:
  explicit FuzzStation(std::string event) {
    status_.callsign = "W1AW";
    status_.event_names = {std::move(event)};
    status_.transmitter_enabled = true;
  }
  bool QueryStatus(StationStatus& status) override {
    status = status_;
    return true;
  }
  bool RemoteCommand(RemoteCommandCode code, int value,
                     const std::string&) override {
    if (code == kSetTransmitterEnabled) status_.transmitter_enabled = value;
    return true;
  }

 private:
  StationStatus status_;
};

void Check(bool ok) {
  if (!ok) std::abort();
}

void HandleOne(std::string_view input, bool locked) {
  HttpRequest request;
  const size_t blank = input.find("\n\n");
  const std::string_view head = input.substr(0, blank);
  if (blank != std::string_view::npos) request.body = input.substr(blank + 2);
  std::string event;
  size_t at = 0;
  for (bool first = true; at <= head.size(); first = false) {
    size_t end = head.find('\n', at);
    if (end == std::string_view::npos) end = head.size();
    const std::string_view line = head.substr(at, end - at);
    at = end + 1;
    if (first) {
      const size_t space = line.find(' ');
      request.method = HttpMethodFromText(line.substr(0, space));
      request.SetTarget(space == std::string_view::npos
                            ? std::string_view()
                            : line.substr(space + 1));
      continue;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string name = LowerCase(line.substr(0, colon));
    const std::string value(line.substr(colon + 1));
    if (name == "x-event" && event.empty()) event = value;
    request.headers.emplace(name, value);
  }
  request.TakeCredentials();
  if (request.method == HttpMethod::kPost)
    ParseFields(request.body, request.form_fields);
  ControlPageSettings settings;
  if (locked) {
    settings.user = "owner";
    settings.password = "secret";
  }
  settings.patch_device = input.size() % 2 == 0;
  FuzzStation station(event);
  const HttpResponse r = ControlPage::Handle(request, settings, station);
  Check(r.status == 200 || r.status == 401 || r.status == 403 ||
        r.status == 404);
  Check(!r.status_text.empty());
  if (r.status != 200 || r.content_type != "text/html") return;
  Check(r.body.find("<%=") == std::string::npos);
  // Escaped, the name adds no markup: the page has as many "<" and '"' as
  // the same page listing a plain name.
  FuzzStation plain("x");
  const HttpResponse reference = ControlPage::Handle(request, settings, plain);
  for (const char c : {'<', '"'}) {
    Check(std::count(r.body.begin(), r.body.end(), c) ==
          std::count(reference.body.begin(), reference.body.end(), c));
  }
}

}  // namespace
}  // namespace bw

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  bw::HandleOne(input, false);
  bw::HandleOne(input, true);
  return 0;
}
