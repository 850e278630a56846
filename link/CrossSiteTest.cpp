#include <gtest/gtest.h>

#include "link/CrossSite.h"

namespace bw {
namespace {

TEST(CrossSiteTest, OriginOrRefererMustNameTheRequestsHost) {
  struct Case {
    const char* what;
    FieldMap headers;
    bool cross_site;
  };
  const Case cases[] = {
      {"neither header (curl)", {{"host", "station:8080"}}, false},
      {"same origin",
       {{"host", "station:8080"}, {"origin", "http://station:8080"}},
       false},
      {"letter case of the host",
       {{"host", "Station:8080"}, {"origin", "http://STATION:8080"}},
       false},
      {"default port written on one side",
       {{"host", "station"}, {"origin", "http://station:80"}},
       false},
      {"other host",
       {{"host", "station:8080"}, {"origin", "http://evil.example"}},
       true},
      {"other port",
       {{"host", "station:8080"}, {"origin", "http://station:9090"}},
       true},
      {"null origin", {{"host", "station"}, {"origin", "null"}}, true},
      {"origin without host", {{"origin", "http://station"}}, true},
      {"same-site referer",
       {{"host", "station:8080"}, {"referer", "http://station:8080/?x=1"}},
       false},
      {"cross-site referer",
       {{"host", "station:8080"}, {"referer", "http://evil.example/form"}},
       true},
      {"user info cannot fake the host",
       {{"host", "station"}, {"referer", "http://station@evil.example/"}},
       true},
      {"origin wins over referer",
       {{"host", "station"},
        {"origin", "http://evil.example"},
        {"referer", "http://station/"}},
       true},
      {"not a URL", {{"host", "station"}, {"referer", "station"}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HttpRequest request;
    request.headers = c.headers;
    EXPECT_EQ(c.cross_site, IsCrossSiteRequest(request));
  }
}

}  // namespace
}  // namespace bw
