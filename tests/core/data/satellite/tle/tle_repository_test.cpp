/*
 * Tests TleRepository, which keeps one snapshot per TleGroup and answers load from memory while
 * the snapshot is no older than the TTL. Otherwise, or when forced, it downloads through
 * TleClient. A failed download answers with the cached snapshot and the error attached. An
 * Acceptance check can refuse a download, which is then answered but not stored. Fixture wires a
 * fake transport into a client and repository, and every load releases deferred answers and
 * expects exactly one snapshot.
 */
#include "core/data/satellite/tle/tle_repository.h"

#include <gtest/gtest.h>

#include "tests/support/fake_http_transport.h"

namespace velkor::data::satellite::tle {
namespace {

using shared::net::HttpResponse;
using velkor::testing::FakeHttpTransport;

constexpr std::int64_t TTL = TleRepository::DEFAULT_TTL_MS;
// Arbitrary epoch milliseconds used as the first load time.
constexpr std::int64_t T0 = 1'700'000'000'000;

// `count` element sets with catalogue numbers 1..count.
std::string sets(int count) {
  std::string text;
  for (int n = 1; n <= count; ++n) {
    std::string number = std::to_string(n);
    // Left-pads the catalogue number to five digits so it fills its fixed columns: 7 becomes
    // "00007".
    number.insert(0, 5 - number.size(), '0');
    text += "SAT " + std::to_string(n) + "\n";
    text += "1 " + number + "U 98067A   24001.50000000  .00016717  00000-0  10270-3 0  9005\n";
    text += "2 " + number + "  51.6416 247.4627 0006703 130.5360 325.0288 15.50377579 12345\n";
  }
  return text;
}

// First address (the mirror) and last address (CelesTrak) for a group on the default hosts.
std::string url(TleGroup group) { return TleEndpoints::onHosts({}).urls(group).front(); }
std::string fallbackUrl(TleGroup group) { return TleEndpoints::onHosts({}).urls(group).back(); }

struct Fixture {
  explicit Fixture(TleRepository::Acceptance accept = {}, bool immediate = true)
      : transport(std::make_shared<FakeHttpTransport>(immediate)),
        repository(std::make_shared<TleClient>(transport, TleEndpoints::onHosts({})), TTL, std::move(accept)) {}

  // One load; every answer it gives.
  std::vector<TleSnapshot> load(TleGroup group, bool force, std::int64_t nowMs) {
    // Collects every answer so the size check below catches a load that answers twice or never.
    std::vector<TleSnapshot> seen;
    repository.load(group, force, nowMs, [&seen](const TleSnapshot& s) { seen.push_back(s); });
    transport->answerPending();
    EXPECT_EQ(seen.size(), 1u);
    return seen;
  }
  // at(0) throws if there was no answer, rather than reading past the end.
  TleSnapshot loadOne(TleGroup group, bool force, std::int64_t nowMs) { return load(group, force, nowMs).at(0); }

  // Must stay declared before repository: members are built in declaration order, and repository's
  // initialiser reads transport.
  std::shared_ptr<FakeHttpTransport> transport;
  TleRepository repository;
};

TEST(TleRepositoryTest, AnswersFromMemoryWhileFresh) {
  Fixture f;
  f.transport->answerOk(url(TleGroup::AMATEUR), sets(2));
  const TleSnapshot first = f.loadOne(TleGroup::AMATEUR, false, T0);
  // The first load downloads, so fetchedAtMs is the load time and fromCache is false.
  EXPECT_EQ(first.records.size(), 2u);
  EXPECT_EQ(first.fetchedAtMs, T0);
  EXPECT_FALSE(first.fromCache);
  EXPECT_EQ(first.error, std::nullopt);

  struct Case {
    std::int64_t nowMs;
    bool fromCache;
  };
  // Age exactly ttl is still fresh; one more millisecond, or a clock that went back, is not.
  for (const Case c : {Case{T0 + 10, true}, Case{T0 + TTL, true}, Case{T0 + TTL + 1, false}, Case{T0 - 1, false}}) {
    // Each case gets a new Fixture so an earlier refetch cannot move the cached time.
    Fixture g;
    g.transport->answerOk(url(TleGroup::AMATEUR), sets(2));
    g.loadOne(TleGroup::AMATEUR, false, T0);
    const std::size_t before = g.transport->requests.size();
    const TleSnapshot again = g.loadOne(TleGroup::AMATEUR, false, c.nowMs);
    EXPECT_EQ(again.fromCache, c.fromCache) << c.nowMs - T0;
    // A cached answer keeps the original download time; a new download takes the current time.
    EXPECT_EQ(again.fetchedAtMs, c.fromCache ? T0 : c.nowMs);
    EXPECT_EQ(g.transport->requests.size(), before + (c.fromCache ? 0 : 1));
  }
  // A forced load downloads even when fresh.
  f.loadOne(TleGroup::AMATEUR, true, T0 + 5);
  // Two requests: the first load plus the forced one, even at an age of 5 ms.
  EXPECT_EQ(f.transport->requests.size(), 2u);
}

TEST(TleRepositoryTest, FailedDownloadKeepsTheCachedGroup) {
  Fixture f;
  f.transport->answerOk(url(TleGroup::SATNOGS), sets(3));
  f.loadOne(TleGroup::SATNOGS, false, T0);
  f.transport->answer(url(TleGroup::SATNOGS), HttpResponse{503, std::nullopt, "忙"});
  f.transport->answer(fallbackUrl(TleGroup::SATNOGS), HttpResponse{404, "Not Found", std::nullopt});

  // Even at three times the TTL, a failed forced download returns the three cached records with
  // their original time. The error text joins the mirror's "忙" with the fallback's unparsed 404
  // body.
  for (std::int64_t now : {T0 + 1, T0 + 3 * TTL}) {
    const TleSnapshot failed = f.loadOne(TleGroup::SATNOGS, true, now);
    EXPECT_EQ(failed.records.size(), 3u);
    EXPECT_EQ(failed.fetchedAtMs, T0);
    EXPECT_TRUE(failed.fromCache);
    EXPECT_EQ(failed.error,
              url(TleGroup::SATNOGS) + " → 忙；" + fallbackUrl(TleGroup::SATNOGS) + " → 响应里没有可解析的 TLE");
  }
  // The entry stayed as it was.
  EXPECT_EQ(f.loadOne(TleGroup::SATNOGS, false, T0 + 2).fetchedAtMs, T0);

  // With nothing cached and no answers registered, the snapshot has no records, time 0, fromCache
  // false and both connection errors. Nothing is stored.
  Fixture empty;
  const std::string weather = url(TleGroup::WEATHER);
  const std::string weatherFallback = fallbackUrl(TleGroup::WEATHER);
  EXPECT_EQ(
      empty.loadOne(TleGroup::WEATHER, false, T0),
      (TleSnapshot{{},
                   0,
                   false,
                   weather + " → 无法连接：" + weather + "；" + weatherFallback + " → 无法连接：" + weatherFallback}));
  EXPECT_EQ(empty.repository.cached(TleGroup::WEATHER), std::nullopt);
}

TEST(TleRepositoryTest, TimeoutsPerGroup) {
  Fixture f;
  // No answers are registered, so both addresses are tried for every group.
  for (TleGroup group : TLE_GROUP_ENTRIES) {
    f.transport->requests.clear();
    f.loadOne(group, true, T0);
    ASSERT_EQ(f.transport->requests.size(), 2u);  // both addresses fail, each with the full time-out
    // ACTIVE allows 90000 ms per address; every other group allows 15000 ms.
    for (const auto& r : f.transport->requests) EXPECT_EQ(r.timeoutMs, group == TleGroup::ACTIVE ? 90000 : 15000);
  }
}

TEST(TleRepositoryTest, RefusedDownloadIsAnsweredButNeverCached) {
  // A stand-in for the catalogue's floor on the active group.
  auto atLeastThree = [](TleGroup group, const std::vector<TleRecord>& records) {
    // Only ACTIVE is checked; other groups are always accepted.
    return group != TleGroup::ACTIVE || records.size() >= 3;
  };
  Fixture f(atLeastThree);
  const std::string active = url(TleGroup::ACTIVE);
  f.transport->answerOk(active, sets(3));
  f.loadOne(TleGroup::ACTIVE, false, T0);

  f.transport->answerOk(active, sets(2));
  const TleSnapshot small = f.loadOne(TleGroup::ACTIVE, true, T0 + 1000);
  // The refused answer still reaches the caller as a fresh, error-free download with its two
  // records.
  EXPECT_EQ(small, (TleSnapshot{small.records, T0 + 1000, false, std::nullopt}));
  EXPECT_EQ(small.records.size(), 2u);
  // The good group is still held, and is what a fresh load answers.
  EXPECT_EQ(f.repository.cached(TleGroup::ACTIVE)->records.size(), 3u);
  EXPECT_EQ(f.repository.cached(TleGroup::ACTIVE)->fetchedAtMs, T0);
  // Two seconds later, well inside the TTL, the three cached records are served.
  const TleSnapshot fresh = f.loadOne(TleGroup::ACTIVE, false, T0 + 2000);
  EXPECT_TRUE(fresh.fromCache);
  EXPECT_EQ(fresh.records.size(), 3u);

  // Without a good group, a refused answer leaves nothing behind and the next load downloads.
  Fixture g(atLeastThree);
  g.transport->answerOk(url(TleGroup::ACTIVE), sets(1));
  g.loadOne(TleGroup::ACTIVE, false, T0);
  EXPECT_EQ(g.repository.cached(TleGroup::ACTIVE), std::nullopt);
  EXPECT_FALSE(g.loadOne(TleGroup::ACTIVE, false, T0 + 1).fromCache);
  // Two requests, because the refused first download left nothing to serve.
  EXPECT_EQ(g.transport->requests.size(), 2u);
  // Other groups are not affected by the test.
  g.transport->answerOk(url(TleGroup::AMATEUR), sets(1));
  g.loadOne(TleGroup::AMATEUR, false, T0);
  // The one-record AMATEUR download is accepted, so the next load is cached.
  EXPECT_TRUE(g.loadOne(TleGroup::AMATEUR, false, T0 + 1).fromCache);
}

TEST(TleRepositoryTest, DeferredAnswersArriveOnceEvenAfterTheRepositoryIsGone) {
  auto transport = std::make_shared<FakeHttpTransport>(false);
  transport->answerOk(url(TleGroup::AMATEUR), sets(1));
  std::vector<TleSnapshot> seen;
  {
    TleRepository repository(std::make_shared<TleClient>(transport, TleEndpoints::onHosts({})), TTL);
    repository.load(TleGroup::AMATEUR, false, T0, [&](const TleSnapshot& s) { seen.push_back(s); });
    // With deferred answering, nothing arrives before answerPending, which here runs after the
    // repository is destroyed.
    EXPECT_TRUE(seen.empty());
  }
  transport->answerPending();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].records.size(), 1u);
  // The default snapshot prints an empty list, time 0 and a null error.
  EXPECT_EQ(toString(TleSnapshot{}), "TleSnapshot(records=[], fetchedAtMs=0, fromCache=false, error=null)");
}

}  // namespace
}  // namespace velkor::data::satellite::tle
