#include "link/HttpRequest.h"

namespace bw {

HttpMethod HttpMethodFromText(std::string_view method) {
  if (method == "GET") return HttpMethod::kGet;
  if (method == "POST") return HttpMethod::kPost;
  if (method == "PUT") return HttpMethod::kPut;
  return HttpMethod::kNone;
}

std::string HttpRequest::Header(const std::string& name) const {
  const auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

void HttpRequest::SetTarget(std::string_view target) {
  const size_t mark = target.find('?');
  if (mark != std::string_view::npos) {
    query = std::string(target.substr(mark + 1));
    ParseFields(query, query_fields);
    target = target.substr(0, mark);
  }
  path = UrlDecode(target);
}

void HttpRequest::TakeCredentials() {
  const auto it = headers.find("authorization");
  if (it == headers.end()) return;
  if (std::optional<BasicCredentials> c = ParseBasicCredentials(it->second)) {
    user = std::move(c->user);
    password = std::move(c->password);
  }
}

}  // namespace bw
