// The weather and daily-quote stores: throttling, fallbacks and texts with scripted
// answers, then the whole chain through the transport and the core's clients against a
// local server.
#include <QtTest>

#include "app/platform/core_services.h"
#include "app/platform/daily_quote_store.h"
#include "app/platform/url_session_transport.h"
#include "app/platform/weather_store.h"
#include "test_support.h"

using namespace velkor::app;
using velkor::test::FreshSettings;
using velkor::test::LocalHttpServer;

namespace {

// The now fields run temp, text, wind direction, wind power, humidity, report time, the order
// weatherSummaryParts also uses.
WeatherInfoData beijing() {
  WeatherInfoData info;
  info.cityName = "北京";
  info.now = {"23", "晴", "东北", "3", "40", "2024-06-01 10:00:00"};
  return info;
}

// A fetcher whose answers the test gives by hand.
struct ScriptedWeather {
  int calls = 0;
  WeatherStore::Done pending;
  // The fetcher counts calls and keeps the completion without answering, so tests can check the
  // store while a request is pending.
  WeatherStore::Fetcher fetcher() {
    return [this](double, double, const QString&, WeatherStore::Done done) {
      ++calls;
      pending = std::move(done);
    };
  }
  // pending is emptied before the call, so a completion that starts a new request can store its
  // own callback without it being overwritten here.
  void answer(WeatherResult r) { std::exchange(pending, {})(std::move(r)); }
};

struct ScriptedQuote {
  int calls = 0;
  DailyQuoteStore::Done pending;
  // Same scripting for the quote store: the request stays open until answer() is called.
  DailyQuoteStore::Fetcher fetcher() {
    return [this](DailyQuoteStore::Done done) {
      ++calls;
      pending = std::move(done);
    };
  }
  void answer(QuoteResult r) { std::exchange(pending, {})(std::move(r)); }
};

// The city is an empty array, so the summary falls back to the province; the test expects the
// province text.
const QByteArray REGEO =
    R"({"status":"1","regeocode":{"addressComponent":{"city":[],"province":"北京市","adcode":"110101"}}})";
const QByteArray LIVE =
    R"({"status":"1","lives":[{"city":"东城区","weather":"晴","temperature":"26","winddirection":"西南",)"
    R"("windpower":"≤3","humidity":"40","reporttime":"2024-06-01 10:00:00"}]})";
// Served only to requests carrying extensions=all; clearing it makes the server send a byte that
// is not UTF-8.
const QByteArray FORECAST =
    R"({"status":"1","forecasts":[{"casts":[{"date":"2024-06-01","week":"6","dayweather":"晴"}]}]})";

}  // namespace

class StoresTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { velkor::test::enterTestMode(); }

  // Fixed dates pin which built-in quote each day picks, including across a year boundary.
  void builtInQuoteOfTheDay() {
    QCOMPARE(DailyQuote::forDate(QDate(2024, 1, 1)), QString("天线越好，运气越好。"));
    QCOMPARE(DailyQuote::forDate(QDate(2024, 1, 8)), QString("73，愿传播常在。"));
    QCOMPARE(DailyQuote::forDate(QDate(2023, 12, 31)), QString("传播来了，别错过。"));
  }

  // Days count from 1970-01-01: 2024-01-01 is 54 × 365 + 13 leap days = 19723, plus 31 + 29 + 30 =
  // 19813 for 31 March.
  void dayNumbersCountCalendarDays() {
    QCOMPARE(DailyQuoteStore::localDayNumber(QDate(1970, 1, 2)), 1);
    // Across the spring clock change of Europe/London the numbers still advance by one.
    const QDate start(2024, 3, 29);
    for (int i = 0; i < 4; ++i) {
      QCOMPARE(
          DailyQuoteStore::localDayNumber(start.addDays(i + 1)) - DailyQuoteStore::localDayNumber(start.addDays(i)), 1);
    }
    QCOMPARE(DailyQuoteStore::localDayNumber(QDate(2024, 3, 31)), 19813);
  }

  void quoteFetchedOncePerDayAndKept() {
    FreshSettings s;
    ScriptedQuote net;
    QDate today(2024, 3, 30);
    {
      // The clock lambda returns today by reference, so moving the date later changes what the
      // store sees.
      DailyQuoteStore store(*s.defaults, net.fetcher(), [&] { return today; });
      QCOMPARE(store.displayText(), DailyQuote::forDate(today));
      store.refreshIfNeeded();
      // A second request while one is loading is ignored, leaving the call count at 1.
      store.refresh();  // one request at a time
      QCOMPARE(net.calls, 1);
      QVERIFY(store.isLoading());
      // Text, source and error; the text is trimmed before it is shown.
      net.answer({"  守听是美德。\n", "电台", std::nullopt});
      QCOMPARE(store.text(), DailyQuote::forDate(today));  // applied later, on the main thread
      QTRY_COMPARE(store.displayText(), QString("守听是美德。 —— 电台"));
      QVERIFY(!store.isLoading());
      store.refreshIfNeeded();
      QCOMPARE(net.calls, 1);
      today = today.addDays(1);  // past midnight, and past the clock change
      store.refreshIfNeeded();
      QCOMPARE(net.calls, 2);
      // A blank quote and a failure change nothing and write nothing.
      net.answer({" \n ", "x", std::nullopt});
      QTRY_VERIFY(!store.isLoading());
      store.refresh();
      net.answer({"新的", "", QString("一言请求失败：HTTP 503")});
      QTRY_VERIFY(!store.isLoading());
      QCOMPARE(store.text(), QString("守听是美德。"));
      // The saved day stays at 30 March because neither the blank nor the failed answer wrote
      // anything.
      QCOMPARE(s.defaults->intValue(DailyQuoteStore::DAY_KEY),
               std::optional<qint64>(DailyQuoteStore::localDayNumber(QDate(2024, 3, 30))));
    }
    // The next start shows the kept quote at once.
    DailyQuoteStore next(*s.defaults, net.fetcher(), [&] { return today; });
    QCOMPARE(next.displayText(), QString("守听是美德。 —— 电台"));
  }

  // A stored text with no source shows alone; a source of only spaces still counts as present and
  // is shown untrimmed.
  void storedQuoteWithoutSource() {
    FreshSettings s;
    s.defaults->setString(DailyQuoteStore::TEXT_KEY, "QRP 也能通全球。");
    ScriptedQuote net;
    DailyQuoteStore store(*s.defaults, net.fetcher());
    QCOMPARE(store.displayText(), QString("QRP 也能通全球。"));
    s.defaults->setString(DailyQuoteStore::FROM_KEY, "  ");
    DailyQuoteStore blankSource(*s.defaults, net.fetcher());
    QCOMPARE(blankSource.displayText(), QString("QRP 也能通全球。 ——   "));
  }

  void weatherThrottle() {
    ScriptedWeather net;
    // Times are milliseconds: 1799'000 is 29 min 59 s, under the refresh interval.
    qint64 now = 1'000'000'000;
    WeatherStore store(
        net.fetcher(), [] { return QString("k"); }, [&] { return now; });
    store.refresh(0.5, 116.4, false);
    QCOMPARE(net.calls, 1);
    net.answer({beijing(), std::nullopt});
    QTRY_VERIFY(!store.isLoading());
    now += 1799'000;
    // 0.005° of movement within the interval does not refetch, while 0.01° below does.
    store.refresh(0.505, 116.405, false);
    QCOMPARE(net.calls, 1);
    store.refresh(0.51, 116.4, false);  // moved 0.01°
    QCOMPARE(net.calls, 2);
    // A forced refresh is still dropped while a request runs.
    store.refresh(30, 100, true);  // forced, but one request runs already
    QCOMPARE(net.calls, 2);
    net.answer({std::nullopt, QString("天气请求失败：HTTP 503")});
    QTRY_VERIFY(!store.isLoading());
    // The last good weather stays; the failure is kept aside and the next call retries.
    QCOMPARE(store.summary(), QString("北京 · 23°C · 晴 · 东北 3级 · 湿度 40%"));
    QCOMPARE(*store.error(), QString("天气请求失败：HTTP 503"));
    // After a failure the next call retries at once, without waiting out the interval.
    store.refresh(39.9, 116.4, false);
    QCOMPARE(net.calls, 3);
    net.answer({beijing(), std::nullopt});
    QTRY_VERIFY(!store.isLoading());
    // The third fetch ran at 1e9 + 1799000; exactly 1800000 ms later a refresh at the same spot
    // fetches again.
    now += 1800'000;
    store.refresh(39.9, 116.4, false);
    QCOMPARE(net.calls, 4);
    // An answer with neither data nor error is reported with a generic failure text.
    net.answer({std::nullopt, std::nullopt});
    QTRY_VERIFY(!store.isLoading());
    QCOMPARE(*store.error(), QString("天气获取失败"));
  }

  void weatherWithoutKey() {
    ScriptedWeather net;
    // An empty key blocks every request, even a forced one, and the summary explains the missing
    // key.
    WeatherStore store(net.fetcher(), [] { return QString(); });
    QCOMPARE(store.summary(), QString("天气不可用"));
    store.refresh(1, 2, true);
    QCOMPARE(net.calls, 0);
    QVERIFY(!store.isLoading());
    QCOMPARE(store.summary(), QString("未配置高德 Web Key（AMAP_WEB_KEY）"));
  }

  void weatherSummaryParts_data() {
    QTest::addColumn<QString>("city");
    QTest::addColumn<QStringList>("now");  // temp, text, windDir, windPower, humidity
    QTest::addColumn<QString>("summary");
    QTest::newRow("all") << "北京" << QStringList{"23", "晴", "东北", "3", "40"}
                         << "北京 · 23°C · 晴 · 东北 3级 · 湿度 40%";
    QTest::newRow("no city") << "" << QStringList{"23", "晴", "东北", "3", "40"} << "23°C · 晴 · 东北 3级 · 湿度 40%";
    QTest::newRow("no direction") << "北京" << QStringList{"23", "晴", "", "3", "40"} << "北京 · 23°C · 晴 · 湿度 40%";
    QTest::newRow("no power") << "北京" << QStringList{"23", "晴", "东北", "", ""} << "北京 · 23°C · 晴 · 东北";
    // Temperature and text are always emitted, so all-empty input still yields the degree sign and
    // the separator; city, wind and humidity drop out when empty.
    QTest::newRow("empty texts") << "" << QStringList{"", "", "", "", ""} << "°C · ";
  }
  void weatherSummaryParts() {
    QFETCH(QString, city);
    QFETCH(QStringList, now);
    ScriptedWeather net;
    WeatherStore store(net.fetcher(), [] { return QString("k"); });
    store.refresh(1, 2, false);
    QCOMPARE(store.summary(), QString("天气加载中…"));
    // The report time and forecast are left empty; only the summary parts matter here.
    WeatherInfoData info{city, {now[0], now[1], now[2], now[3], now[4], ""}, {}};
    net.answer({info, std::nullopt});
    QTRY_VERIFY(!store.isLoading());
    QTEST(store.summary(), "summary");
  }

  void weatherAndQuoteThroughTheNetwork() {
    QByteArray forecast = FORECAST;
    // Routes by path and query: reverse geocode, forecast (extensions=all), live weather, the
    // quote at "/", and 404 for anything else.
    LocalHttpServer server([&](const QByteArray& path, const QByteArray& query) {
      LocalHttpServer::Reply r;
      if (path == "/v3/geocode/regeo")
        r.body = REGEO;
      else if (path == "/v3/weather/weatherInfo" && query.contains("extensions=all"))
        r.body = forecast.isEmpty() ? QByteArray("\xff") : forecast;
      else if (path == "/v3/weather/weatherInfo")
        r.body = LIVE;
      else if (path == "/")
        r.body = R"({"hitokoto":" 把噪声当地址，把信号当朋友。 ","from":"电台"})";
      else {
        r.status = "404 Not Found";
        r.body = "<html>nope</html>";
      }
      return r;
    });
    auto transport = std::make_shared<URLSessionTransport>();
    const std::string base = server.url("").toStdString();
    // The base has an empty path, so the fetcher's own /v3/... paths reach the routes above.
    WeatherStore weather(weatherFetcher(transport, base), [] { return QString("SECRETKEY"); });
    weather.refresh(39.9042, 116.4074, false);
    QTRY_VERIFY_WITH_TIMEOUT(!weather.isLoading(), 10000);
    QVERIFY2(!weather.error(), qPrintable(weather.error().value_or("")));
    QCOMPARE(weather.summary(), QString("北京市 · 26°C · 晴 · 西南 ≤3级 · 湿度 40%"));
    // The first request is the reverse geocode, and it carries the key in its query.
    QVERIFY(server.requests.at(0).contains("key=SECRETKEY"));

    // A body that is not UTF-8 fails the lookup; the key stays out of the text.
    forecast.clear();
    // Forced refresh; the forecast body now fails decoding, the error is set, and the earlier
    // summary stays.
    weather.refresh(39.9042, 116.4074, true);
    QTRY_VERIFY_WITH_TIMEOUT(!weather.isLoading(), 10000);
    QVERIFY(weather.error());
    QVERIFY(!weather.error()->contains("SECRETKEY"));
    QCOMPARE(weather.summary(), QString("北京市 · 26°C · 晴 · 西南 ≤3级 · 湿度 40%"));

    // Under /missing every path falls to the 404 route; the error names the status but not the
    // key.
    WeatherStore missing(weatherFetcher(transport, server.url("/missing").toStdString()),
                         [] { return QString("SECRETKEY"); });
    missing.refresh(1, 2, false);
    QTRY_VERIFY_WITH_TIMEOUT(!missing.isLoading(), 10000);
    QVERIFY(missing.error()->contains("404"));
    QVERIFY(!missing.error()->contains("SECRETKEY"));

    FreshSettings s;
    DailyQuoteStore quote(*s.defaults, quoteFetcher(transport, server.url("/").toStdString()));
    quote.refreshIfNeeded();
    // Waiting on from() as well makes sure the answer, not just the end of loading, has been
    // applied; the shown text is trimmed.
    QTRY_VERIFY_WITH_TIMEOUT(!quote.isLoading() && quote.from() == "电台", 10000);
    QCOMPARE(quote.displayText(), QString("把噪声当地址，把信号当朋友。 —— 电台"));
  }
};

QTEST_GUILESS_MAIN(StoresTest)
#include "stores_test.moc"
