// WCAG contrast arithmetic against the standard's own reference points, and the least
// change that makes a colour readable.
#include "app/theme/contrast.h"

#include <QtTest>

using namespace velkor::app;

class ContrastTest : public QObject {
  Q_OBJECT

 private slots:
  void ratiosOfKnownPairs_data() {
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("expected");
    QTest::newRow("black on white") << QColor("#000000") << QColor("#FFFFFF") << 21.0;
    QTest::newRow("same colour") << QColor("#3482FF") << QColor("#3482FF") << 1.0;
    // The grey that just misses 4.5:1 on white, and the one that just makes it.
    QTest::newRow("#777 on white") << QColor("#777777") << QColor("#FFFFFF") << 4.48;
    QTest::newRow("#767676 on white") << QColor("#767676") << QColor("#FFFFFF") << 4.54;
    QTest::newRow("order does not matter") << QColor("#FFFFFF") << QColor("#767676") << 4.54;
  }
  void ratiosOfKnownPairs() {
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, expected);
    QVERIFY2(std::abs(contrast::ratio(a, b) - expected) < 0.01, qPrintable(QString::number(contrast::ratio(a, b))));
  }

  void compositingAndLargeText() {
    QCOMPARE(contrast::over(QColor(0, 0, 0, 255), Qt::white, 0.5).red(), 128);
    QCOMPARE(contrast::over(QColor(0, 0, 0, 128), Qt::white, 0.0), QColor(Qt::white));
    QCOMPARE(contrast::over(QColor(255, 0, 0), Qt::black), QColor(Qt::red));
    QVERIFY(contrast::isLargeText(24, false));
    QVERIFY(!contrast::isLargeText(22, false));
    QVERIFY(contrast::isLargeText(19, true));
    QVERIFY(!contrast::isLargeText(18, true));
  }

  void readableOnChangesOnlyWhatFails() {
    const QList<QColor> light{QColor("#F7F7F7"), QColor("#FFFFFF")};
    // Already readable: unchanged.
    QCOMPARE(contrast::readableOn(QColor("#000000"), light, true), QColor("#000000"));
    // The light blue accent is darkened just past 4.5:1 on both, keeping its hue.
    const QColor blue = contrast::readableOn(QColor("#3482FF"), light, true);
    QVERIFY(contrast::ratio(blue, QColor("#F7F7F7")) >= 4.5);
    QVERIFY(contrast::ratio(blue, QColor("#F7F7F7")) < 5.0);
    QCOMPARE(blue.hslHue(), QColor("#3482FF").hslHue());
    // On black, lightened.
    const QColor grey = contrast::readableOn(QColor("#333333"), {QColor("#000000")}, false);
    QVERIFY(grey.lightness() > 0x33);
    QVERIFY(contrast::ratio(grey, Qt::black) >= 4.5);
  }
};

QTEST_GUILESS_MAIN(ContrastTest)
#include "contrast_test.moc"
