// The CW settings store over a real settings file, and the tone player: rendered samples
// (lengths, ramps, silences) and its playing state against a fake output and the real device.
#include <cmath>

#include <QSignalSpy>
#include <QtTest>

#include "app/cw/cw_settings_store.h"
#include "app/cw/morse_player.h"
#include "cw/fake_tone_output.h"
#include "test_support.h"

using namespace velkor::app;
using velkor::shared::MorseStep;
using velkor::shared::MorseCode::timeline;

namespace {

float peak(const std::vector<float>& s, std::size_t from, std::size_t to) {
  float m = 0;
  for (std::size_t i = from; i < to; ++i) m = std::max(m, std::fabs(s[i]));
  return m;
}

}  // namespace

class CwPlayerTest : public QObject {
  Q_OBJECT

  std::shared_ptr<velkor::test::FakeToneLog> log_;
  std::unique_ptr<MorsePlayer> player_;

 private slots:
  void init() {
    log_ = std::make_shared<velkor::test::FakeToneLog>();
    player_ = std::make_unique<MorsePlayer>(std::make_unique<velkor::test::FakeToneOutput>(log_));
  }

  void settingsDefaultsTypesAndWrites() {
    velkor::test::FreshSettings fresh;
    UserDefaults& d = *fresh.defaults;
    {
      CwSettingsStore store(d);
      QCOMPARE(store.wpm(), 20);
      QCOMPARE(store.toneHz(), 700);
      QCOMPARE(store.characterSet(), QString("letters"));
      QCOMPARE(store.playModeInterval(), false);
    }
    d.setString("velkor.cw.wpm", "25");
    d.setDouble("velkor.cw.tone_hz", 650.5);
    d.setInt("velkor.cw.charset", 3);
    d.setBool("velkor.cw.interval", true);
    {
      CwSettingsStore store(d);
      QCOMPARE(store.wpm(), 20);
      QCOMPARE(store.toneHz(), 700);
      QCOMPARE(store.characterSet(), QString("letters"));
      QCOMPARE(store.playModeInterval(), true);
      // Reading leaves ill-typed values alone.
      QCOMPARE(d.rawText("velkor.cw.wpm"), QString("\"25\""));
    }
    // Out of the steppers' range is still taken as stored; writes are typed and immediate.
    d.setInt("velkor.cw.wpm", 60);
    CwSettingsStore store(d);
    QCOMPARE(store.wpm(), 60);
    QSignalSpy spy(&store, &CwSettingsStore::toneHzChanged);
    store.setToneHz(725);
    store.setCharacterSet("numbers");
    QCOMPARE(spy.count(), 1);
    QCOMPARE(d.intValue("velkor.cw.tone_hz"), std::optional<qint64>(725));
    QCOMPARE(d.stringValue("velkor.cw.charset"), std::optional<QString>("numbers"));
    QCOMPARE(CwSettingsStore(d).toneHz(), 725);
    QVERIFY(!d.contains("velkor.cw.interval") || d.boolValue("velkor.cw.interval") == true);
  }

  void renderedLengthsAndTone() {
    // One dot at 20 WPM: 60 ms = 2646 frames of the plain sine from phase zero, no ramp.
    const std::vector<float> dot = MorsePlayer::render(timeline(".", 20), 700.0);
    QCOMPARE(dot.size(), std::size_t(2646));
    QCOMPARE(dot.front(), 0.0f);
    QVERIFY(std::fabs(dot[1] - 0.03485f) < 5e-6f);  // 0.35 sin(2π·700/44100)
    const double w = 2 * M_PI * 700.0 / 44100.0;
    for (std::size_t i : {std::size_t(2), std::size_t(10), std::size_t(1000), dot.size() - 10, dot.size() - 1})
      QCOMPARE(dot[i], static_cast<float>(0.35 * std::sin(w * static_cast<double>(i))));
    // Full level within the first and the last 20 frames: keyed hard at both ends.
    QVERIFY(peak(dot, 0, 20) > 0.34f);
    QVERIFY(peak(dot, dot.size() - 20, dot.size()) > 0.34f);
    QVERIFY(peak(dot, 0, dot.size()) <= 0.35f);

    // Two dots: tone, an element gap of exact silence, tone.
    const std::vector<float> two = MorsePlayer::render(timeline("..", 20), 700.0);
    QCOMPARE(two.size(), std::size_t(3 * 2646));
    QCOMPARE(peak(two, 2646, 2 * 2646), 0.0f);
    QVERIFY(peak(two, 2 * 2646, 3 * 2646) > 0.34f);

    // Worked figures: a dash at 7 WPM, a word gap at 20 WPM, "E E" with its 780 ms gap.
    QCOMPARE(MorsePlayer::render(timeline("-", 7), 700.0).size(), std::size_t(22667));
    const std::vector<float> gap = MorsePlayer::render(timeline("/", 20), 700.0);
    QCOMPARE(gap.size(), std::size_t(18522));
    QCOMPARE(peak(gap, 0, gap.size()), 0.0f);
    const std::vector<float> words = MorsePlayer::render(timeline(". / .", 20), 700.0);
    QCOMPARE(words.size(), std::size_t((60 + 780 + 60) * 441 / 10));
    QCOMPARE(peak(words, 2646, 2646 + 34398), 0.0f);

    // A zero-length step still takes a frame; nothing at all still makes one frame.
    QCOMPARE(MorsePlayer::render({MorseStep{true, 0}}, 700.0).size(), std::size_t(1));
    QCOMPARE(MorsePlayer::render({}, 700.0).size(), std::size_t(1));
  }

  void pcmConversion() {
    const QByteArray pcm = MorsePlayer::toPcm16({-2.0f, -1.0f, 0.5f, 1.0f, 0.0f});
    QCOMPARE(pcm.size(), 10);
    const auto at = [&](int i) { return qint16(quint8(pcm[2 * i]) | (quint8(pcm[2 * i + 1]) << 8)); };
    QCOMPARE(at(0), qint16(-32767));
    QCOMPARE(at(1), qint16(-32767));
    QCOMPARE(at(2), qint16(16383));
    QCOMPARE(at(3), qint16(32767));
    QCOMPARE(at(4), qint16(0));
  }

  void nothingToPlayCompletesAtOnce() {
    for (const QString& morse : {QString(), QString("ABC")}) {
      int done = 0;
      player_->play(morse, 20, 700.0, [&] { ++done; });
      QCOMPARE(done, 1);
      QVERIFY(!player_->isPlaying());
      QCOMPARE(log_->starts, 0);
    }
    // A word gap alone is a sound (of silence) and does play.
    player_->play("/", 20, 700.0);
    QVERIFY(player_->isPlaying());
    QCOMPARE(log_->sampleRate, 44100);
    QCOMPARE(log_->pcm.size(), 18522 * 2);
  }

  void naturalEndStopAndReplay() {
    int done = 0;
    QSignalSpy spy(player_.get(), &MorsePlayer::isPlayingChanged);
    player_->play(".-", 20, 700.0, [&] { ++done; });
    QVERIFY(player_->isPlaying());
    QCOMPARE(log_->pcm.size(), (2646 * 5) * 2);
    log_->finished();
    QVERIFY(player_->isPlaying());  // the end is handled on the event loop
    QTRY_VERIFY(!player_->isPlaying());
    QCOMPARE(done, 1);
    QCOMPARE(spy.count(), 2);

    // After stop the completion never runs, even if the output reports late.
    player_->play(".", 20, 700.0, [&] { ++done; });
    auto late = log_->finished;
    player_->stop();
    QVERIFY(!player_->isPlaying());
    late();
    QCoreApplication::processEvents();
    QCOMPARE(done, 1);

    // A new play drops the earlier completion and its late end does not end the new sound.
    player_->play(".", 20, 700.0, [&] { ++done; });
    late = log_->finished;
    player_->play("-", 20, 700.0);
    late();
    QCoreApplication::processEvents();
    QVERIFY(player_->isPlaying());
    QCOMPARE(done, 1);
  }

  void failingOutputStaysIdleAndSaysWhy() {
    log_->fail = true;
    int done = 0;
    player_->play("...", 20, 700.0, [&] { ++done; });
    QCOMPARE(done, 1);
    QVERIFY(!player_->isPlaying());
    QVERIFY(!player_->lastError().isEmpty());
    log_->fail = false;
    player_->play("...", 20, 700.0);
    QVERIFY(player_->isPlaying());
    QVERIFY(player_->lastError().isEmpty());
  }

  void realDeviceNeverBlocks() {
    // Whatever this machine has (often no sound device at all): play returns, and either
    // it plays or it says why.
    MorsePlayer player;
    player.play(". - .", 40, 700.0);
    QVERIFY(player.isPlaying() || !player.lastError().isEmpty());
    QTest::qWait(50);
    player.stop();
    QVERIFY(!player.isPlaying());
  }
};

QTEST_GUILESS_MAIN(CwPlayerTest)
#include "cw_player_test.moc"
