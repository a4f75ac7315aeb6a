#pragma once
// Host names of the outside services, kept in one place. Schemes and paths belong to the
// clients; only the hosts are settings. Clients take a ServiceHosts so a caller (the facade,
// a test) can point them elsewhere; a default-constructed one holds the production hosts.

#include <string>
#include <string_view>

namespace velkor::shared::net {

inline constexpr std::string_view DEFAULT_MIRROR_HOST = "mirror.velkor.app";  // our own element-set/transmitter mirror
inline constexpr std::string_view DEFAULT_CELESTRAK_HOST = "celestrak.org";   // GP element query service
inline constexpr std::string_view DEFAULT_SATNOGS_HOST = "db.satnogs.org";    // SatNOGS DB transmitters
inline constexpr std::string_view DEFAULT_AMSAT_HOST = "www.amsat.org";       // AMSAT status summary

struct ServiceHosts {
  std::string mirror{DEFAULT_MIRROR_HOST};
  std::string celestrak{DEFAULT_CELESTRAK_HOST};
  std::string satnogs{DEFAULT_SATNOGS_HOST};
  std::string amsat{DEFAULT_AMSAT_HOST};

  bool operator==(const ServiceHosts&) const = default;
};

// "https://" + host + pathAndQuery. A host given with its own scheme ("http://127.0.0.1:8080",
// a local test server) keeps it.
inline std::string httpsUrl(std::string_view host, std::string_view pathAndQuery) {
  const bool hasScheme = host.starts_with("https://") || host.starts_with("http://");
  std::string url = hasScheme ? "" : "https://";
  url += host;
  url += pathAndQuery;
  return url;
}

}  // namespace velkor::shared::net
