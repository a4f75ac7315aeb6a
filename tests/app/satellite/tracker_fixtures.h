/*
 * Builds element sets whose epoch is the current UTC moment, groups them into amateur, satnogs and
 * active lists, and serves them as three-line text from a local HTTP server alongside fixed
 * transmitter and AMSAT JSON. The server picks each reply in answer from the path and query, so
 * one instance answers every service through the single base URL that hosts() hands out. Its
 * public fields switch faults: activeMode for the active group, everythingDown for all paths, and
 * transmitterFailures for transmitter fetches, while transmitterRequests and requests() record
 * what was asked. The bodies are built once in the constructor, so editing the record vectors
 * afterwards changes nothing served.
 */
#pragma once
// Recorded answers of the element-set, transmitter and AMSAT services for the tracker's
// tests: a local HTTP server with generated groups (epochs near today, so every orbit
// propagates) and switchable faults.

#include <string>
#include <vector>

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include "core/data/satellite/tle/tle_record.h"
#include "core/shared/net/service_hosts.h"
#include "test_support.h"
#include "tests/support/tle_factory.h"

namespace velkor::test {

// An element set whose epoch is today (UTC), so propagation stays close to its epoch.
inline data::satellite::tle::TleRecord currentRecord(velkor::testing::OrbitSpec o, std::string name = "") {
  const QDateTime now = QDateTime::currentDateTimeUtc();
  // Day of year plus the fraction of the day elapsed: at 18:00 on day 32 this is 32.75.
  o.epochDay = now.date().dayOfYear() + now.time().msecsSinceStartOfDay() / 86'400'000.0;
  data::satellite::tle::TleRecord r = velkor::testing::makeRecord(o, std::move(name));
  r.line1.replace(18, 2, QString::number(now.date().year() % 100).rightJustified(2, '0').toStdString());
  return r;
}

// `count` satellites numbered from `first`, spread over inclinations and planes.
inline std::vector<data::satellite::tle::TleRecord> generatedGroup(std::int32_t first, std::int32_t count,
                                                                   const std::string& prefix) {
  std::vector<data::satellite::tle::TleRecord> out;
  out.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    velkor::testing::OrbitSpec o;
    o.norad = first + i;
    // Inclinations span 45°–98°, planes and positions step by 37° and 53°, and mean motion runs
    // 14.2–15.3 revolutions a day in twelve steps.
    o.inclinationDeg = 45.0 + (i * 7) % 54;
    o.raanDeg = (i * 37) % 360;
    o.meanAnomalyDeg = (i * 53) % 360;
    o.meanMotion = 14.2 + (i % 12) * 0.1;
    out.push_back(currentRecord(o, prefix + " " + std::to_string(o.norad)));
  }
  return out;
}

inline QByteArray threeLineText(const std::vector<data::satellite::tle::TleRecord>& records) {
  std::string text;
  // About 170 bytes per record: a name and two 69-character lines with their newlines.
  text.reserve(records.size() * 170);
  for (const auto& r : records) text += r.name + "\n" + r.line1 + "\n" + r.line2 + "\n";
  return QByteArray::fromStdString(text);
}

class TrackerServer {
 public:
  // How the active group answers: normally, with a server error, with only 9 999 records, or by
  // stalling.
  enum class Active { Ok, Error500, Short9999, Stall };

  // amateur: ISS and 299 others; satnogs: 200 more and two repeats of amateur numbers
  // under other names (the earlier group wins); active: 12 000 more.
  TrackerServer() : server_([this](const QByteArray& path, const QByteArray& query) { return answer(path, query); }) {
    velkor::testing::OrbitSpec iss;
    iss.norad = 25544;
    iss.inclinationDeg = 51.64;
    iss.meanMotion = 15.5;
    amateur.push_back(currentRecord(iss, "ISS (ZARYA)"));
    for (const auto& r : generatedGroup(40000, 299, "AMSAT")) amateur.push_back(r);
    satnogs = generatedGroup(50000, 200, "SATNOGS");
    satnogs.push_back(currentRecord(iss, "ISS DUPLICATE"));
    // Number 40000 again, already in the amateur group as AMSAT 40000.
    satnogs.push_back(generatedGroup(40000, 1, "OTHER NAME").front());
    active = generatedGroup(60000, 12000, "ACTIVE");
    amateurBody_ = threeLineText(amateur);
    satnogsBody_ = threeLineText(satnogs);
    activeBody_ = threeLineText(active);
    // The first 9 999 active records, served for the Short9999 fault.
    shortBody_ = threeLineText(std::vector(active.begin(), active.begin() + 9999));
  }

  std::vector<data::satellite::tle::TleRecord> amateur, satnogs, active;
  // 300 amateur plus 200 new satnogs numbers; the two repeats add nothing, and MERGED_FULL adds
  // the 12 000 active ones.
  static constexpr int MERGED_PARTIAL = 500;  // amateur + new satnogs numbers
  static constexpr int MERGED_FULL = 12'500;

  Active activeMode = Active::Ok;
  bool everythingDown = false;
  int transmitterFailures = 0;  // answers that fail before the list is served
  int transmitterRequests = 0;

  shared::net::ServiceHosts hosts() const {
    const std::string base = server_.url("").toStdString();
    // Every service host points at the same server.
    return {base, base, base, base};
  }
  QList<QByteArray>& requests() { return server_.requests; }

  static QByteArray transmittersJson() {
    return R"([{"norad_cat_id":25544,"description":"Mode V/U FM","uplink_low":145990000,"downlink_low":437800000,)"
           R"("mode":"FM","status":"active","invert":false},)"
           R"({"norad_cat_id":25544,"description":"APRS","uplink_low":145825000,"downlink_low":145825000,)"
           R"("mode":"AFSK","status":"active","invert":false},)"
           R"({"norad_cat_id":40001,"description":"Linear","uplink_low":435100000,"downlink_low":145900000,)"
           R"("mode":"USB","status":"inactive","invert":true}])";
  }
  static QByteArray amsatJson() {
    return R"({"data":[{"name":"ISS_[FM]","report":"Heard","report_count":3},)"
           R"({"name":"AO-91_[FM]","report":"Not Heard","report_count":1}]})";
  }

 private:
  LocalHttpServer::Reply answer(const QByteArray& path, const QByteArray& query) {
    LocalHttpServer::Reply r;
    // Takes precedence over every path, AMSAT and transmitters included.
    if (everythingDown) {
      r.status = "503 Service Unavailable";
      r.body = "down";
      return r;
    }
    QByteArray group;
    // "/tle/amateur.3le" minus the five-byte prefix and the four-byte suffix gives "amateur".
    if (path.startsWith("/tle/") && path.endsWith(".3le")) group = path.mid(5, path.size() - 9);
    if (path == "/NORAD/elements/gp.php") {
      for (const QByteArray& kv : query.split('&')) {
        // The group can also come as a GROUP= query parameter of the gp.php path.
        if (kv.startsWith("GROUP=")) group = kv.mid(6);
      }
    }
    if (group == "amateur")
      r.body = amateurBody_;
    else if (group == "satnogs")
      r.body = satnogsBody_;
    else if (group == "active") {
      switch (activeMode) {
        case Active::Ok: r.body = activeBody_; break;
        case Active::Short9999: r.body = shortBody_; break;
        // Sets the reply's stall flag instead of a body.
        case Active::Stall: r.stall = true; break;
        case Active::Error500:
          r.status = "500 Internal Server Error";
          r.body = "<html>oops</html>";
          break;
      }
    } else if (path == "/tle/transmitters.json" || path == "/api/transmitters/") {
      ++transmitterRequests;
      if (transmitterFailures > 0) {
        // Decremented only on the second path, so one unit of transmitterFailures fails both paths
        // of one fetch: with 1, a fetch sees two 500s and the next one gets the list.
        if (path == "/api/transmitters/") --transmitterFailures;  // the last source of one fetch
        r.status = "500 Internal Server Error";
      } else {
        r.body = transmittersJson();
      }
    } else if (path == "/status/api/v1/summary.php") {
      r.body = amsatJson();
    } else {
      // Any other path is unknown.
      r.status = "404 Not Found";
    }
    return r;
  }

  QByteArray amateurBody_, satnogsBody_, activeBody_, shortBody_;
  LocalHttpServer server_;
};

}  // namespace velkor::test
