/*
 * Builds a group's download addresses from the two optional bases, mirror first, so the client
 * tries the mirror before the GP query.
 */
#include "core/data/satellite/tle/tle_endpoints.h"

#include "core/shared/text/text.h"

namespace velkor::data::satellite::tle {

TleEndpoints TleEndpoints::onHosts(const shared::net::ServiceHosts& hosts) {
  return TleEndpoints(shared::net::httpsUrl(hosts.mirror, "/tle"),
                      shared::net::httpsUrl(hosts.celestrak, "/NORAD/elements/gp.php"));
}

std::vector<std::string> TleEndpoints::urls(TleGroup group) const {
  const std::string name(wireName(group));
  std::vector<std::string> urls;
  // With cdnBase "B" and AMATEUR this adds "B/amateur.3le"; when both bases are absent or blank
  // the list is empty.
  if (cdnBase_ && !shared::text::isBlank(*cdnBase_)) urls.push_back(*cdnBase_ + "/" + name + ".3le");
  if (celestrakBase_ && !shared::text::isBlank(*celestrakBase_)) {
    urls.push_back(*celestrakBase_ + "?GROUP=" + name + "&FORMAT=tle");
  }
  return urls;
}

}  // namespace velkor::data::satellite::tle
