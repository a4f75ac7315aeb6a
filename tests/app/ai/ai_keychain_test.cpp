// The API key in the desktop's real secret store. Run twice by ctest: under a private
// gnome-keyring (VELKOR_SECRET_SERVICE=1), where the key is kept, replaced in place and
// removed; and with no session bus at all, where saving says so and writes the key nowhere.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include "app/ai/ai_settings_store.h"
#include "app/platform/secret_store.h"
#include "app/platform/user_defaults.h"
#include "test_support.h"

using namespace velkor::app;

namespace {

const QString SERVICE = QStringLiteral("velkor-test-ai");

// How many items the keyring holds for the account (one line "[/…]" per item).
int itemCount() {
  QProcess p;
  p.start("secret-tool", {"search", "--all", "server", SERVICE, "user", "api-key"});
  p.waitForFinished(10000);
  return int(QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).count("[/"));
}

// Whether any file under `dir` holds `text`.
bool anyFileContains(const QString& dir, const QByteArray& text) {
  QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile f(it.next());
    if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text)) return true;
  }
  return false;
}

}  // namespace

class AiKeychainTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    velkor::test::enterTestMode();
    if (qgetenv("VELKOR_SECRET_SERVICE") != "1") qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  }

  void keyRoundTrip() {
    if (qgetenv("VELKOR_SECRET_SERVICE") != "1") QSKIP("needs the private keyring");
    velkor::test::FreshSettings s;
    KeychainSecretStore secrets(SERVICE);
    {
      AiSettingsStore store(*s.defaults, secrets);
      store.saveApiKey(" sk-keyring-1\n");
      QTRY_VERIFY_WITH_TIMEOUT(!store.keyBusy() && store.hasApiKey(), 20000);
      store.saveApiKey("sk-keyring-2");
      QTRY_VERIFY_WITH_TIMEOUT(!store.keyBusy(), 20000);
      QCOMPARE(store.keyMessage(), QString("Key 已保存"));
    }
    QCOMPARE(itemCount(), 1);
    AiSettingsStore reopened(*s.defaults, secrets);
    QTRY_VERIFY_WITH_TIMEOUT(reopened.hasApiKey(), 20000);
    std::optional<QString> key;
    reopened.readKey([&](std::optional<QString> k, QString) { key = k.value_or("<none>"); });
    QTRY_VERIFY_WITH_TIMEOUT(key.has_value(), 20000);
    QCOMPARE(*key, QString("sk-keyring-2"));
    QVERIFY(!anyFileContains(s.dir.path(), "sk-keyring"));

    reopened.clearApiKey();
    QTRY_VERIFY_WITH_TIMEOUT(!reopened.keyBusy() && !reopened.hasApiKey(), 20000);
    QCOMPARE(itemCount(), 0);
  }

  void noSecretService() {
    if (qgetenv("VELKOR_SECRET_SERVICE") == "1") QSKIP("runs without a session bus");
    velkor::test::FreshSettings s;
    QTemporaryDir home;
    KeychainSecretStore secrets(SERVICE);
    AiSettingsStore store(*s.defaults, secrets);
    QTRY_VERIFY_WITH_TIMEOUT(!store.keyMessage().isEmpty(), 20000);  // the start-up read says so too
    store.saveApiKey("sk-nowhere");
    QTRY_VERIFY_WITH_TIMEOUT(!store.keyBusy(), 20000);
    QVERIFY2(store.keyMessage().contains("钥匙串"), qPrintable(store.keyMessage()));
    QVERIFY(!store.hasApiKey());
    QVERIFY(!anyFileContains(s.dir.path(), "sk-nowhere"));
    QVERIFY(!anyFileContains(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), "sk-nowhere"));
  }
};

QTEST_GUILESS_MAIN(AiKeychainTest)
#include "ai_keychain_test.moc"
