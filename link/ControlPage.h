// ControlPage: answers one request to the web control server. It checks
// the Basic credentials, serves the control page at "/" (filled from the
// station's snapshot, with the results of the form's commands) and the
// same snapshot as JSON at "/status.json", and refuses everything else.
//
// For a POST to "/" the form's fields run, in this order: "tx", "annc",
// with a patch device "fwd" and "rev" (a field present means ticked, so
// an absent one switches the flag off), "cwtest", "evtstop", then the
// first "evt_<name>" field, which starts that event. Each command that
// ran adds a line to the page's message area. A POST from a page of
// another site runs nothing and gets 403. Everything the page shows that
// comes from outside (names, callsign, texts) is escaped for HTML.
//
// Threads: Handle may run on several server threads at once; it reaches
// the station only through `station`.
#pragma once

#include <string>

#include "link/HttpRequest.h"
#include "link/StationLink.h"

namespace bw {

struct ControlPageSettings {
  std::string user;           // empty: no authentication
  std::string password;       // never logged
  bool hour24 = false;        // "24HourTime": times as "%H:%M"
  bool patch_device = false;  // an autopatch device is configured
};

class ControlPage {
 public:
  static HttpResponse Handle(const HttpRequest& request,
                             const ControlPageSettings& settings,
                             StationLink& station);

  // "[never]" for 0, else the local date and the time of day.
  static std::string TimeText(std::time_t t, bool hour24);
  // The snapshot as the JSON document of "/status.json".
  static std::string StatusJson(const StationStatus& status);
};

}  // namespace bw
