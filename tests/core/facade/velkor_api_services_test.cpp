// The facade's network services: one answer each, and the no-transport answer at once.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/facade/velkor_api.h"
#include "tests/support/fake_http_transport.h"

namespace velkor::facade {
namespace {

namespace net = shared::net;
using shared::AmsatStatusSnapshot;
using shared::DailyQuoteSnapshot;
using shared::Hitokoto;
using shared::TransmitterSnapshot;
using shared::WeatherSnapshot;

using testing::FakeHttpTransport;
using testing::HttpResponse;

// satnogs.test and amsat.test build the service URLs answered in the second test.
const net::ServiceHosts HOSTS{"mirror.test", "gp.test", "satnogs.test", "amsat.test"};

// Each service answers synchronously and once. The count of 4 is checked only after all calls have
// returned.
TEST(VelkorApiServicesTest, WithoutTransportEachServiceAnswersOnceBeforeReturning) {
  VelkorApi api{HOSTS};
  api.installHttpTransport(nullptr);
  int calls = 0;
  api.fetchAmsatStatus([&](const AmsatStatusSnapshot& s) {
    ++calls;
    EXPECT_EQ(s, (AmsatStatusSnapshot{{}, "未安装网络实现"}));
  });
  api.fetchTransmitters([&](const TransmitterSnapshot& s) {
    ++calls;
    EXPECT_EQ(s, (TransmitterSnapshot{{}, "未安装网络实现"}));
  });
  api.fetchDailyQuote([&](const DailyQuoteSnapshot& s) {
    ++calls;
    EXPECT_EQ(s, (DailyQuoteSnapshot{"", "", "未安装网络实现"}));
  });
  api.fetchWeather(39.9, 116.4, "KEY", [&](const WeatherSnapshot& s) {
    ++calls;
    EXPECT_EQ(s, (WeatherSnapshot{std::nullopt, "未安装网络实现", 0}));
  });
  EXPECT_EQ(calls, 4);
}

// Transmitters are first fetched from the mirror's JSON. When that returns 404, the facade falls
// back to the satnogs API answer served here.
TEST(VelkorApiServicesTest, ServicesGoThroughTheInstalledTransport) {
  VelkorApi api{HOSTS};
  auto transport = std::make_shared<FakeHttpTransport>();
  api.installHttpTransport(transport);
  transport->answerOk("https://amsat.test/status/api/v1/summary.php?hours=24",
                      R"({"data":[{"name":"ISS_[FM]","report":"Heard","report_count":3}]})");
  transport->answer("https://mirror.test/tle/transmitters.json", HttpResponse{404, std::nullopt, std::nullopt});
  transport->answerOk("https://satnogs.test/api/transmitters/?format=json",
                      R"([{"norad_cat_id":25544,"downlink_low":145800000,"mode":"FM","status":"active"}])");
  transport->answerOk(std::string(Hitokoto::URL), R"({"hitokoto":" 73 ","from":"QSL"})");

  int calls = 0;
  api.fetchAmsatStatus([&](const AmsatStatusSnapshot& s) {
    ++calls;
    EXPECT_EQ(s, (AmsatStatusSnapshot{{{"ISS_[FM]", "Heard"}}, std::nullopt}));
  });
  api.fetchTransmitters([&](const TransmitterSnapshot& s) {
    ++calls;
    ASSERT_EQ(s.transmitters.size(), 1u);
    // The name is the mode plus the downlink in MHz to three decimals: 145800000 Hz becomes
    // "145.800 MHz".
    EXPECT_EQ(s.transmitters[0].name, "FM 145.800 MHz");
    EXPECT_FALSE(s.error);
  });
  api.fetchDailyQuote([&](const DailyQuoteSnapshot& s) {
    ++calls;
    EXPECT_EQ(s.text, "73");
    EXPECT_EQ(s.from, "QSL");
    EXPECT_FALSE(s.error);
  });
  // No weather URL is served, so an error comes back. The key passed in must not appear in that
  // error text.
  api.fetchWeather(39.9, 116.4, "SECRET-KEY", [&](const WeatherSnapshot& s) {
    ++calls;
    ASSERT_TRUE(s.error);  // nothing served for the weather service
    EXPECT_FALSE(s.info);
    EXPECT_EQ(s.error->find("SECRET-KEY"), std::string::npos) << *s.error;
  });
  EXPECT_EQ(calls, 4);
  // The first request recorded is the AMSAT one, and it carries a 30000 ms timeout.
  EXPECT_EQ(transport->requests.at(0).timeoutMs, 30000);
}

}  // namespace
}  // namespace velkor::facade
