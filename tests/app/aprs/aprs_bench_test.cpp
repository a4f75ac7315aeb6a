// APRS figures, measured and never asserted: framing throughput, the GUI thread's cost of
// received lines against 10 000 stations, saving 10 000 stations and 10 000 messages,
// opening a data file at the byte cap, and fitting the map over 10 000 stations. Run with
// -iterations N for steadier figures.
#include <QTemporaryDir>
#include <QtTest>

#include "app/aprs/aprs_map_fit.h"
#include "app/aprs/aprs_store.h"
#include "app/platform/secret_store.h"
#include "test_support.h"

using namespace velkor::app::aprs;

namespace {

QByteArray positionLine(int i) {
  const int lat = 1000 + (i * 37) % 7000, lon = 1000 + (i * 53) % 17000;
  return "BG" + QByteArray::number(i) + ">APRS,TCPIP*,qAC,T2TEST:!" +
         QByteArray::number(lat / 100).rightJustified(2, '0') + QByteArray::number(lat % 60).rightJustified(2, '0') +
         ".12N/" + QByteArray::number(lon / 100).rightJustified(3, '0') +
         QByteArray::number(lon % 60).rightJustified(2, '0') + ".34E>comment of the station " + QByteArray::number(i);
}

AprsData bigData() {
  AprsData data;
  for (int i = 0; i < 10000; ++i) {
    AprsStation s;
    s.callsign = "BG" + QString::number(i);
    s.latitude = -60 + (i % 120);
    s.longitude = -170 + (i % 340);
    s.symbolTable = "/";
    s.symbolCode = ">";
    s.comment = "comment of the station";
    s.lastHeard = QDateTime::currentDateTimeUtc();
    data.stations << s;
    AprsChatMessage m;
    m.source = s.callsign;
    m.destination = "BLN1";
    m.body = "a message of moderate length, 40 chars";
    m.timestamp = s.lastHeard;
    data.messages << m;
  }
  return data;
}

// A store opened over a data file of 10 000 stations and 10 000 messages.
struct BigStore {
  velkor::test::FreshSettings settings;
  QTemporaryDir dir;
  velkor::app::InMemorySecretStore secrets;
  std::unique_ptr<AprsStore> store;
  BigStore() {
    QFile file(dir.filePath("APRS.json"));
    if (file.open(QIODevice::WriteOnly)) file.write(bigData().toJson());
    file.close();
    store = std::make_unique<AprsStore>(*settings.defaults, secrets, dir.filePath("APRS.json"));
  }
};

}  // namespace

class AprsBenchTest : public QObject {
  Q_OBJECT
 private slots:
  // 1 MiB of 100-byte lines in 16 KiB reads.
  void framing() {
    QByteArray stream;
    for (int i = 0; stream.size() < (1 << 20); ++i) stream += positionLine(i).leftJustified(98, 'x') + "\r\n";
    int lines = 0;
    QBENCHMARK {
      LineFramer f;
      for (qsizetype at = 0; at < stream.size(); at += 16384) {
        lines += f.feed(stream.constData() + at, std::min<qsizetype>(16384, stream.size() - at), [](const QString&) {});
      }
    }
    QVERIFY(lines > 0);
  }

  // 1 000 received lines (position reports of known stations, a few new ones and
  // comments) against 10 000 stations: the time is the GUI thread's share of one second.
  void thousandLinesAgainstTenThousandStations() {
    BigStore big;
    AprsStore& store = *big.store;
    QCOMPARE(store.stations().size(), 10000);
    QStringList lines;
    for (int i = 0; i < 1000; ++i) {
      lines << (i % 20 == 0 ? QStringLiteral("# aprsc keep-alive")
                            : QString::fromLatin1(positionLine(i * 10 + (i % 7 == 0))));
    }
    QBENCHMARK {
      for (const QString& l : lines) store.client().onLine(l);
    }
  }

  void saveTenThousandEach() {
    BigStore big;
    AprsStore& store = *big.store;
    QBENCHMARK {
      store.client().onLine(QString::fromLatin1(positionLine(1)));
      store.flush();
    }
    QVERIFY(QFileInfo(big.dir.filePath("APRS.json")).size() > 1000000);
  }

  void encodeTenThousandEach() {
    const AprsData data = bigData();
    QBENCHMARK { QVERIFY(!data.toJson().isEmpty()); }
  }

  void loadTenThousandEach() {
    const QByteArray json = bigData().toJson();
    QBENCHMARK { QVERIFY(AprsData::fromJson(json)); }
  }

  // The worst the store reads at start: a file just under its byte cap, of small
  // stations, far more than it keeps (the rest is set aside unread by the store).
  void openAtTheFileCap() {
    AprsData data = bigData();
    data.messages.clear();
    QByteArray json = data.toJson();
    const qsizetype one = json.size() / data.stations.size();
    for (int i = 10000; (i + 1) * one < AprsStore::MAX_DATA_FILE_BYTES; ++i) {
      AprsStation s = data.stations[i % 10000];
      s.callsign = "BG" + QString::number(i);
      data.stations << s;
    }
    json = data.toJson();
    while (json.size() > AprsStore::MAX_DATA_FILE_BYTES) {
      data.stations.resize(data.stations.size() - 500);
      json = data.toJson();
    }
    velkor::test::FreshSettings settings;
    velkor::app::InMemorySecretStore secrets;
    QBENCHMARK {
      QTemporaryDir dir;
      QFile file(dir.filePath("APRS.json"));
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(json);
      file.close();
      AprsStore store(*settings.defaults, secrets, dir.filePath("APRS.json"));
      QCOMPARE(store.stations().size(), AprsStationModel::MAX_STATIONS);
    }
    qInfo("%lld stations in %lld bytes", static_cast<long long>(data.stations.size()),
          static_cast<long long>(json.size()));
  }

  void fitTenThousandStations() {
    const QList<AprsStation> stations = bigData().stations;
    std::optional<velkor::app::map::GeoRegion> r;
    QBENCHMARK { r = fitStations(stations); }
    QVERIFY(r);
  }
};

QTEST_GUILESS_MAIN(AprsBenchTest)
#include "aprs_bench_test.moc"
