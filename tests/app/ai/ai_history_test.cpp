// The assistant's history on disk: saving, ordering, deleting and exporting, and damage
// (index, entries, conversation files, ids that would name other paths) that loses nothing.
#include "app/ai/ai_history_store.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace velkor::app;
using velkor::ai::AiMessage;

namespace {

std::vector<AiMessage> conversation(const std::string& question, int answers = 1) {
    std::vector<AiMessage> m = {AiMessage::user(question)};
    for (int i = 0; i < answers; ++i) m.push_back(AiMessage::assistant("答" + std::to_string(i)));
    return m;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Fixture {
    QTemporaryDir dir;
    QString ai() const { return dir.filePath("AI"); }
    std::unique_ptr<AiHistoryStore> open() {
        return std::make_unique<AiHistoryStore>(ai(), dir.filePath("export"));
    }
};

QStringList ids(const AiHistoryStore& store) {
    QStringList out;
    for (const AiSessionMeta& m : store.sessions()) out << m.id;
    return out;
}

}  // namespace

class AiHistoryTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { velkor::test::enterTestMode(); }

    void sessionIds_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("valid");
        QTest::newRow("new") << AiHistoryStore::newSessionId() << true;
        QTest::newRow("lower case") << AiHistoryStore::newSessionId().toLower() << false;
        QTest::newRow("parent path") << "../../x" << false;
        QTest::newRow("path inside") << "0123ABCD-0123-0123-0123-0123456789/B" << false;
        QTest::newRow("empty") << "" << false;
    }
    void sessionIds() {
        QFETCH(QString, id);
        QFETCH(bool, valid);
        QCOMPARE(AiHistoryStore::isSessionId(id), valid);
    }

    void savingListsNewestFirst() {
        Fixture f;
        auto store = f.open();
        QSignalSpy changed(store.get(), &AiHistoryStore::sessionsChanged);
        const QString a = AiHistoryStore::newSessionId(), b = AiHistoryStore::newSessionId();
        QVERIFY(store->save(a, {}));  // nothing to save
        QCOMPARE(store->count(), 0);
        QCOMPARE(changed.count(), 0);
        QVERIFY(store->save(a, conversation("第一个问题")));
        QTest::qWait(5);
        QVERIFY(store->save(b, conversation("第二个问题")));
        QCOMPARE(ids(*store), QStringList({b, a}));
        QTest::qWait(5);
        QVERIFY(store->save(a, conversation("第一个问题", 3)));
        QCOMPARE(ids(*store), QStringList({a, b}));
        QCOMPARE(store->sessions().first().messageCount, 4);
        QCOMPARE(store->sessions().first().title, QString("第一个问题"));
        QCOMPARE(AiHistoryStore::subtitle(store->sessions().first()).left(6), QString("4 条 · "));

        auto reopened = f.open();
        QCOMPARE(reopened->sessions(), store->sessions());
        QCOMPARE(reopened->messages(a), conversation("第一个问题", 3));
        // A saved id that is not of the app's form is refused, never written.
        QString problem;
        QVERIFY(!store->save("../../escape", conversation("x"), &problem));
        QVERIFY(!problem.isEmpty());
        QVERIFY(!QFile::exists(f.dir.filePath("escape.json")));
    }

    void deletingRemovesFilesAndExports() {
        Fixture f;
        auto store = f.open();
        const QString a = AiHistoryStore::newSessionId(), b = AiHistoryStore::newSessionId();
        QVERIFY(store->save(a, conversation("甲")));
        QVERIFY(store->save(b, conversation("乙")));
        const QString exported = store->exportMarkdown(a);
        QVERIFY(readFile(exported).startsWith("# 甲"));
        QVERIFY(store->exportMarkdown(AiHistoryStore::newSessionId()).isEmpty());
        store->remove(a);
        QVERIFY(!QFile::exists(exported));
        QVERIFY(!QFile::exists(f.ai() + "/" + a + ".json"));
        QCOMPARE(ids(*store), QStringList{b});
        store->remove(AiHistoryStore::newSessionId());
        QCOMPARE(ids(*store), QStringList{b});
        store->exportMarkdown(b);
        store->deleteAll();
        QCOMPARE(readFile(f.ai() + "/index.json"), QByteArray("[]"));
        QVERIFY(QDir(f.dir.filePath("export")).entryList(QDir::Files).isEmpty());
        QCOMPARE(f.open()->count(), 0);
    }

    // Damage loses nothing: a bad index is set aside and rebuilt from the conversation files,
    // bad entries are dropped, conversations the index lost are listed again.
    void damagedIndex_data() {
        QTest::addColumn<QByteArray>("index");
        QTest::addColumn<int>("listedFromIndex");
        QTest::newRow("not JSON") << QByteArray("[{\"id\":") << 0;
        QTest::newRow("object") << QByteArray("{}") << 0;
        QTest::newRow("entry without messageCount") << QByteArray("[{\"id\":\"%A\",\"title\":\"t\",\"updatedAt\":1}]") << 0;
        QTest::newRow("path as id") << QByteArray("[{\"id\":\"../../etc/passwd\",\"title\":\"t\",\"updatedAt\":1,\"messageCount\":2}]") << 0;
        QTest::newRow("one good entry") << QByteArray("[{\"id\":\"%A\",\"title\":\"旧标题\",\"updatedAt\":1.5,\"messageCount\":2},7]") << 1;
    }
    void damagedIndex() {
        QFETCH(QByteArray, index);
        QFETCH(int, listedFromIndex);
        Fixture f;
        const QString a = AiHistoryStore::newSessionId(), b = AiHistoryStore::newSessionId();
        {
            auto store = f.open();
            QVERIFY(store->save(a, conversation("甲")));
            QVERIFY(store->save(b, conversation("乙")));
        }
        const QString truncated = AiHistoryStore::newSessionId();
        writeFile(f.ai() + "/" + truncated + ".json", "[{\"role\":\"USER\",\"te");
        writeFile(f.ai() + "/index.json", index.replace("%A", a.toUtf8()));
        auto store = f.open();
        // The truncated file is listed as damaged, with a copy of it set aside.
        QCOMPARE(store->count(), 3);
        QVERIFY(ids(*store).contains(a) && ids(*store).contains(b) && ids(*store).contains(truncated));
        QCOMPARE(QDir(f.ai()).entryList({truncated + ".json.damaged-*"}).size(), 1);
        if (listedFromIndex) {
            QCOMPARE(store->sessions().last().title, QString("旧标题"));
        }
        QCOMPARE(QDir(f.ai()).entryList({"index.json.damaged-*"}).size(), 1);
        // The repaired index is on disk and reads cleanly.
        QCOMPARE(f.open()->count(), 3);
        QCOMPARE(QDir(f.ai()).entryList({"index.json.damaged-*"}).size(), 1);
    }

    void damagedConversationIsSetAsideWhenOpened() {
        Fixture f;
        auto store = f.open();
        const QString a = AiHistoryStore::newSessionId();
        QVERIFY(store->save(a, conversation("甲")));
        writeFile(f.ai() + "/" + a + ".json", "not a conversation");
        QString problem;
        QVERIFY(store->messages(a, &problem).empty());
        QVERIFY(!problem.isEmpty());
        QVERIFY(!QFile::exists(f.ai() + "/" + a + ".json"));
        QCOMPARE(QDir(f.ai()).entryList({a + ".json.damaged-*"}).size(), 1);
        QVERIFY(store->messages("../index").empty());
    }

    // One unreadable message: the rest opens, the original is copied aside before a save
    // could drop that message, and the user is told.
    void unreadableMessageKeepsACopy() {
        Fixture f;
        auto store = f.open();
        const QString a = AiHistoryStore::newSessionId();
        QVERIFY(store->save(a, conversation("甲")));
        const QByteArray original = R"([{"role":"USER","text":"甲"},{"role":"ROBOT","text":"?"},{"role":"ASSISTANT","text":"答"}])";
        writeFile(f.ai() + "/" + a + ".json", original);
        QString problem;
        QCOMPARE(store->messages(a, &problem).size(), size_t(2));
        QVERIFY2(problem.contains("1 条消息无法读取"), qPrintable(problem));
        const QStringList copies = QDir(f.ai()).entryList({a + ".json.damaged-*"});
        QCOMPARE(copies.size(), 1);
        QCOMPARE(readFile(f.ai() + "/" + copies.first()), original);
    }

    // A listed conversation whose file came back empty, missing or as an empty list says so
    // when opened instead of opening empty.
    void listedButEmptyFileSaysSo_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("present");
        QTest::newRow("zero bytes") << QByteArray() << true;
        QTest::newRow("empty list") << QByteArray("[]") << true;
        QTest::newRow("missing") << QByteArray() << false;
    }
    void listedButEmptyFileSaysSo() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, present);
        Fixture f;
        auto store = f.open();
        const QString a = AiHistoryStore::newSessionId();
        QVERIFY(store->save(a, conversation("甲")));
        if (present) {
            writeFile(f.ai() + "/" + a + ".json", bytes);
        } else {
            QVERIFY(QFile::remove(f.ai() + "/" + a + ".json"));
        }
        QString problem;
        QVERIFY(store->messages(a, &problem).empty());
        QVERIFY2(problem.startsWith("这段对话的文件"), qPrintable(problem));
    }

    // A damaged file the index no longer lists is listed again, and a copy set aside.
    void damagedOrphanIsListedAndCopied() {
        Fixture f;
        QVERIFY(QDir().mkpath(f.ai()));
        const QString a = AiHistoryStore::newSessionId();
        writeFile(f.ai() + "/" + a + ".json", "{\"truncated\": [");
        auto store = f.open();
        QCOMPARE(ids(*store), QStringList{a});
        QCOMPARE(store->sessions().first().title, QString("已损坏的对话"));
        QCOMPARE(QDir(f.ai()).entryList({a + ".json.damaged-*"}).size(), 1);
        QString problem;
        QVERIFY(store->messages(a, &problem).empty());
        QVERIFY2(problem.contains("已损坏"), qPrintable(problem));
    }

    void writeFailureKeepsTheIndex() {
        Fixture f;
        auto store = f.open();
        const QString a = AiHistoryStore::newSessionId();
        QVERIFY(QDir().mkpath(f.ai() + "/" + a + ".json"));  // a folder where the file would go
        QString problem;
        QVERIFY(!store->save(a, conversation("甲"), &problem));
        QVERIFY(!problem.isEmpty());
        QCOMPARE(store->count(), 0);
    }
};

QTEST_GUILESS_MAIN(AiHistoryTest)
#include "ai_history_test.moc"
