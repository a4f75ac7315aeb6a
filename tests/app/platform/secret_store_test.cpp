// The secret stores: the in-memory one that tests inject, and the system one answering
// (not hanging) on a machine without a secret service.
#include "app/platform/secret_store.h"

#include <optional>

#include <QSignalSpy>
#include <QTest>

using velkor::app::InMemorySecretStore;
using velkor::app::KeychainSecretStore;
using velkor::app::SecretResult;
using velkor::app::SecretStore;

namespace {

// Runs one operation and waits for its single answer.
template <class Op>
SecretResult await(Op op) {
  std::optional<SecretResult> answer;
  int calls = 0;
  op([&](const SecretResult& r) {
    answer = r;
    ++calls;
  });
  if (!QTest::qWaitFor([&] { return answer.has_value(); }, 30000)) return {SecretResult::Failed, {}, "timeout"};
  QTest::qWait(10);
  return calls == 1 ? *answer : SecretResult{SecretResult::Failed, {}, "answered twice"};
}

}  // namespace

class SecretStoreTest : public QObject {
  Q_OBJECT
 private slots:
  void inMemoryRoundTrip() {
    InMemorySecretStore store;
    QCOMPARE(await([&](auto cb) { store.read("k", cb); }).status, SecretResult::NotFound);
    QCOMPARE(await([&](auto cb) { store.write("k", "12345", cb); }).status, SecretResult::Ok);
    const SecretResult r = await([&](auto cb) { store.read("k", cb); });
    QCOMPARE(r.status, SecretResult::Ok);
    QCOMPARE(r.value, QString("12345"));
    QCOMPARE(await([&](auto cb) { store.remove("k", cb); }).status, SecretResult::Ok);
    QCOMPARE(await([&](auto cb) { store.remove("k", cb); }).status, SecretResult::Ok);
    QCOMPARE(await([&](auto cb) { store.read("k", cb); }).status, SecretResult::NotFound);
  }

  void inMemoryWithoutService() {
    InMemorySecretStore store;
    store.setAvailable(false);
    QCOMPARE(await([&](auto cb) { store.write("k", "1", cb); }).status, SecretResult::Unavailable);
    QCOMPARE(await([&](auto cb) { store.read("k", cb); }).status, SecretResult::Unavailable);
    QVERIFY(store.secrets().isEmpty());
  }

  // A real Secret Service (gnome-keyring on the test's private session bus).
  void keychainRoundTrip() {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) QSKIP("no session bus");
    KeychainSecretStore store(QStringLiteral("velkor-test"));
    const SecretResult w = await([&](auto cb) { store.write("aprs.passcode", "12345", cb); });
    QVERIFY2(w.status == SecretResult::Ok, qPrintable(w.error));
    const SecretResult r = await([&](auto cb) { store.read("aprs.passcode", cb); });
    QCOMPARE(r.status, SecretResult::Ok);
    QCOMPARE(r.value, QString("12345"));
    QCOMPARE(await([&](auto cb) { store.remove("aprs.passcode", cb); }).status, SecretResult::Ok);
    QCOMPARE(await([&](auto cb) { store.read("aprs.passcode", cb); }).status, SecretResult::NotFound);
    QCOMPARE(await([&](auto cb) { store.remove("aprs.passcode", cb); }).status, SecretResult::Ok);
  }

  // With no session bus there is no secret service: every call answers once with a
  // failure and nothing is written anywhere in the clear.
  void keychainWithoutServiceAnswers() {
    // Once connected, the process keeps its session bus: this runs only without one.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) QSKIP("a session bus is running");
    KeychainSecretStore store(QStringLiteral("velkor-test"));
    const SecretResult w = await([&](auto cb) { store.write("k", "12345", cb); });
    QVERIFY2(w.status == SecretResult::Unavailable || w.status == SecretResult::Failed, qPrintable(w.error));
    const SecretResult r = await([&](auto cb) { store.read("k", cb); });
    QVERIFY(r.status != SecretResult::Ok);
    QVERIFY(r.value.isEmpty());
    QCOMPARE(r.problem, SecretResult::Problem::NoBus);
    QVERIFY2(secretProblemText(r).startsWith("没有 D-Bus 会话总线"), qPrintable(secretProblemText(r)));
  }

  // Each obstacle gets the app's own sentence saying what to install or unlock; the
  // keyring's text follows only as a detail.
  void problemTexts_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("problem");
    QTest::addColumn<QString>("start");
    using P = SecretResult::Problem;
    QTest::newRow("no bus") << int(SecretResult::Unavailable) << int(P::NoBus) << "没有 D-Bus 会话总线";
    QTest::newRow("no service") << int(SecretResult::Unavailable) << int(P::NoService)
                                << "没有系统钥匙串服务（Secret Service）：请安装 gnome-keyring";
    QTest::newRow("no login collection") << int(SecretResult::Failed) << int(P::NoCollection)
                                         << "系统钥匙串里没有默认的「登录」密钥环";
    QTest::newRow("locked") << int(SecretResult::Failed) << int(P::Locked) << "系统钥匙串已锁定：请";
    QTest::newRow("other") << int(SecretResult::Failed) << int(P::Other) << "系统钥匙串出错";
  }
  void problemTexts() {
    QFETCH(int, status);
    QFETCH(int, problem);
    QFETCH(QString, start);
    SecretResult r{SecretResult::Status(status), {}, "Unknown error", SecretResult::Problem(problem)};
    const QString text = secretProblemText(r);
    QVERIFY2(text.startsWith(start), qPrintable(text));
    QVERIFY2(text.endsWith("（详情：Unknown error）"), qPrintable(text));
    QCOMPARE(secretProblemText(SecretResult{SecretResult::NotFound, {}, {}, {}}), QString());
  }
};

QTEST_GUILESS_MAIN(SecretStoreTest)
#include "secret_store_test.moc"
