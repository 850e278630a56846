// HttpRequest: one request to the web control server, as the page's rules
// see it. The server fills it from what the HTTP library parsed.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "link/HttpText.h"

namespace bw {

enum class HttpMethod { kNone = 0, kGet = 1, kPost = 2, kPut = 3 };

// GET, POST or PUT, written exactly so; anything else is kNone.
HttpMethod HttpMethodFromText(std::string_view method);

struct HttpRequest {
  HttpMethod method = HttpMethod::kNone;
  std::string path;     // the target before any "?", URL-decoded
  std::string query;    // the raw text after the first "?"
  std::string version;  // "HTTP/1.0", ...
  FieldMap headers;     // names trimmed and lower-cased
  FieldMap query_fields;
  FieldMap form_fields;  // a POST body's fields, whatever its content type
  std::string user;      // Basic credentials, empty when none
  std::string password;
  std::string body;

  // The first value of header `name` (lower case), or empty.
  std::string Header(const std::string& name) const;
  // Sets path, query and query fields from the raw request target.
  void SetTarget(std::string_view target);
  // Sets user and password from the "authorization" header.
  void TakeCredentials();
};

struct HttpResponse {
  int status = 500;
  std::string status_text;
  std::string content_type = "text/html";
  std::vector<std::pair<std::string, std::string>> headers;  // extra lines
  std::string body;
  bool failed_login = false;  // refused for wrong or missing credentials
};

}  // namespace bw
