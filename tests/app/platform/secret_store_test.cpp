// The secret stores: the in-memory one that tests inject, and the system one answering
// (not hanging) on a machine without a secret service.
#include "app/platform/secret_store.h"

#include <QSignalSpy>
#include <QTest>
#include <optional>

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
    }
};

QTEST_GUILESS_MAIN(SecretStoreTest)
#include "secret_store_test.moc"
