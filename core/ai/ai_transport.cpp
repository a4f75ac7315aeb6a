/*
 * Guards outgoing HTTP in three ways. A header-name test marks secret-bearing headers, and the log
 * form of a request masks those values and hides the body. A cleartext gate pulls the host out of
 * an http URL and lets it through only when the user opted in and the host is local or private.
 * The private-host test lowercases once, then hands the host to either the IPv6 first-group check
 * or the strict dotted-quad parser.
 */
#include "core/ai/ai_transport.h"

#include <array>

#include "core/shared/text/text.h"

namespace velkor::ai {

namespace text = velkor::shared::text;

bool isCredentialHeader(std::string_view name) {
  // Lowercasing first makes matching case-insensitive: "X-Goog-Api-Key" becomes "x-goog-api-key"
  // and hits the "key" piece below.
  const std::string lower = text::toLowerAscii(name);
  static constexpr std::array<std::string_view, 5> EXACT = {"authorization", "proxy-authorization", "cookie",
                                                            "set-cookie", "api-key"};
  for (std::string_view e : EXACT) {
    if (lower == e) return true;
  }
  // x-api-key, x-goog-api-key, x-auth-token, …
  for (std::string_view part : {"key", "token", "secret", "auth"}) {
    if (lower.find(part) != std::string::npos) return true;
  }
  return false;
}

std::string toString(const AiHttpRequest& r) {
  std::string s = "AiHttpRequest(url=" + r.url + ", headers={";
  for (std::size_t i = 0; i < r.headers.size(); ++i) {
    if (i > 0) s += ", ";
    // Only the value is masked; the header name stays visible in the log text.
    s += r.headers[i].first + "=" + (isCredentialHeader(r.headers[i].first) ? "***" : r.headers[i].second);
  }
  s += "}, body=<" + std::to_string(r.body.size()) + " bytes>, timeoutSeconds=" + std::to_string(r.timeoutSeconds) +
       ", stream=" + (r.stream ? "true" : "false") + ")";
  return s;
}

namespace {

bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Strict dotted quad: four decimal parts 0..255.
std::optional<std::array<int, 4>> ipv4(std::string_view host) {
  std::array<int, 4> parts{};
  std::size_t pos = 0;
  for (int i = 0; i < 4; ++i) {
    const std::size_t end = i < 3 ? host.find('.', pos) : host.size();
    if (end == std::string_view::npos || end == pos || end - pos > 3) return std::nullopt;
    int value = 0;
    for (std::size_t k = pos; k < end; ++k) {
      if (host[k] < '0' || host[k] > '9') return std::nullopt;
      value = value * 10 + (host[k] - '0');
    }
    if (value > 255) return std::nullopt;
    parts[static_cast<std::size_t>(i)] = value;
    pos = end + 1;
  }
  return parts;
}

bool privateIpv6(std::string_view host) {
  // Only this exact text counts as IPv6 loopback; every other form is judged by its first group
  // alone. The caller has already lowercased the host, so only lowercase hex digits are read.
  // Example: "fd12::1" gives 0xfd12, and 0xfd12 & 0xFE00 is 0xFC00, so it is unique-local.
  if (host == "::1") return true;
  const std::size_t colon = host.find(':');
  if (colon == 0 || colon == std::string_view::npos || colon > 4) return false;
  int group = 0;
  for (char c : host.substr(0, colon)) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (d < 0) return false;
    group = group * 16 + d;
  }
  return (group & 0xFE00) == 0xFC00 || (group & 0xFFC0) == 0xFE80;  // fc00::/7, fe80::/10
}

}  // namespace

bool isLocalOrPrivateHost(std::string_view rawHost) {
  std::string host = text::toLowerAscii(rawHost);
  // A trailing root dot is dropped first, so "localhost." matches like "localhost".
  if (!host.empty() && host.back() == '.') host.pop_back();
  if (host.empty()) return false;
  if (host == "localhost" || endsWith(host, ".localhost") || endsWith(host, ".local")) return true;
  // Any colon sends the host to the IPv6 test, so a host still carrying a port is read as IPv6.
  if (host.find(':') != std::string::npos) return privateIpv6(host);
  const auto ip = ipv4(host);
  if (!ip) return false;
  const auto [a, b, c, d] = *ip;
  (void)c;
  (void)d;
  return a == 127 || a == 10 || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168) || (a == 169 && b == 254);
}

std::optional<std::string> cleartextRefusal(std::string_view url, bool allowCleartext) {
  const std::size_t sep = url.find("://");
  if (sep == std::string_view::npos || text::toLowerAscii(url.substr(0, sep)) != "http") return std::nullopt;
  std::string_view authority = url.substr(sep + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host;
  if (!authority.empty() && authority[0] == '[') {
    host = authority.substr(1, authority.find(']') - 1);
  } else {
    host = authority.substr(0, authority.find(':'));
  }
  // The opt-in is checked before the host, so while cleartext is disallowed even a localhost URL
  // is refused.
  if (!allowCleartext) {
    return std::string("Base URL 使用明文 HTTP：请改用 HTTPS，或在「AI 设置」中允许 HTTP（仅限本机或内网地址）");
  }
  if (!isLocalOrPrivateHost(host)) {
    return "明文 HTTP 只允许连接本机或内网地址，" + std::string(host) + " 请改用 HTTPS";
  }
  return std::nullopt;
}

}  // namespace velkor::ai
