#pragma once
// Where a group's element sets can be downloaded: our mirror first, then CelesTrak's GP
// query. Bases are used exactly as given (no trimming, no slash added or removed).

#include <optional>
#include <string>
#include <vector>

#include "core/data/satellite/tle/tle_record.h"
#include "core/shared/net/service_hosts.h"

namespace velkor::data::satellite::tle {

class TleEndpoints {
 public:
  // The bases on the production hosts.
  inline static const std::string DEFAULT_CDN_BASE = shared::net::httpsUrl(shared::net::DEFAULT_MIRROR_HOST, "/tle");
  inline static const std::string DEFAULT_CELESTRAK_BASE =
      shared::net::httpsUrl(shared::net::DEFAULT_CELESTRAK_HOST, "/NORAD/elements/gp.php");

  TleEndpoints(std::optional<std::string> cdnBase, std::optional<std::string> celestrakBase)
      : cdnBase_(std::move(cdnBase)), celestrakBase_(std::move(celestrakBase)) {}

  // The two bases on the given hosts, with the fixed scheme and paths.
  static TleEndpoints onHosts(const shared::net::ServiceHosts& hosts);

  const std::optional<std::string>& cdnBase() const { return cdnBase_; }
  const std::optional<std::string>& celestrakBase() const { return celestrakBase_; }

  // cdnBase + "/" + wire name + ".3le", then celestrakBase + "?GROUP=" + wire name +
  // "&FORMAT=tle"; a base that is absent or blank is left out.
  std::vector<std::string> urls(TleGroup group) const;

  bool operator==(const TleEndpoints&) const = default;

 private:
  std::optional<std::string> cdnBase_;
  std::optional<std::string> celestrakBase_;
};

}  // namespace velkor::data::satellite::tle
