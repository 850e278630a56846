#include "link/CrossSite.h"

namespace bw {

namespace {

// "host[:port]" lower-cased, ":80" dropped.
std::string Authority(std::string_view text) {
  std::string host = LowerCase(text);
  if (host.ends_with(":80")) host.resize(host.size() - 3);
  return host;
}

// The authority of an absolute http(s) URL, or nothing.
std::optional<std::string> UrlAuthority(std::string_view url) {
  const size_t scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return std::nullopt;
  const std::string scheme = LowerCase(url.substr(0, scheme_end));
  if (scheme != "http" && scheme != "https") return std::nullopt;
  std::string_view rest = url.substr(scheme_end + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const size_t at = rest.rfind('@'); at != std::string_view::npos)
    rest.remove_prefix(at + 1);
  if (rest.empty()) return std::nullopt;
  std::string host = Authority(rest);
  if (scheme == "https" && host.ends_with(":443")) host.resize(host.size() - 4);
  return host;
}

}  // namespace

bool IsCrossSiteRequest(const HttpRequest& request) {
  const bool has_origin = request.headers.count("origin") > 0;
  const bool has_referer = request.headers.count("referer") > 0;
  if (!has_origin && !has_referer) return false;
  const std::string source =
      has_origin ? request.Header("origin") : request.Header("referer");
  const std::optional<std::string> from = UrlAuthority(source);
  const std::string host = request.Header("host");
  if (!from || host.empty()) return true;
  return *from != Authority(host);
}

}  // namespace bw
