// Whether a request comes from a page of another site. A browser logged
// in with Basic credentials sends them with any site's form, so a POST
// whose "origin" (or, without one, "referer") names another host than the
// request's "host" must not change the station. A request with neither
// (curl, scripts) is not cross-site. An origin of "null" (sandboxed
// frames, local files) is. Hosts compare without letter case, and the
// default port 80 may be written or left out.
// Threads: pure function.
#pragma once

#include "link/HttpRequest.h"

namespace bw {

bool IsCrossSiteRequest(const HttpRequest& request);

}  // namespace bw
