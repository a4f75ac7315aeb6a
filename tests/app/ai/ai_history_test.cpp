// The assistant's history on disk: saving, ordering, deleting and exporting, and damage
// (index, entries, conversation files, ids that would name other paths) that loses nothing.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "app/ai/ai_history_store.h"
#include "test_support.h"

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
  // A store that is done looking for conversations its index does not list.
  std::unique_ptr<AiHistoryStore> open() {
    auto store = opening();
    // A store that never gets ready fails the checks that follow.
    (void)QTest::qWaitFor([&] { return store->isReady(); });
    return store;
  }
  // A store just made, still looking.
  std::unique_ptr<AiHistoryStore> opening() { return std::make_unique<AiHistoryStore>(ai(), dir.filePath("export")); }
  int copiesOf(const QString& id) const { return int(QDir(ai()).entryList({id + ".json.damaged-*"}).size()); }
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
    QTest::newRow("path as id")
        << QByteArray("[{\"id\":\"../../etc/passwd\",\"title\":\"t\",\"updatedAt\":1,\"messageCount\":2}]") << 0;
    QTest::newRow("one good entry")
        << QByteArray("[{\"id\":\"%A\",\"title\":\"旧标题\",\"updatedAt\":1.5,\"messageCount\":2},7]") << 1;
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
    const QByteArray original =
        R"([{"role":"USER","text":"甲"},{"role":"ROBOT","text":"?"},{"role":"ASSISTANT","text":"答"}])";
    writeFile(f.ai() + "/" + a + ".json", original);
    QString problem;
    QCOMPARE(store->messages(a, &problem).size(), size_t(2));
    QVERIFY2(problem.contains("1 条消息无法读取"), qPrintable(problem));
    const QStringList copies = QDir(f.ai()).entryList({a + ".json.damaged-*"});
    QCOMPARE(copies.size(), 1);
    QCOMPARE(readFile(f.ai() + "/" + copies.first()), original);
    // Opened again before any save, by this store or the next: the copy is not made again.
    QCOMPARE(store->messages(a, &problem).size(), size_t(2));
    QVERIFY2(problem.contains("原文件已另存一份"), qPrintable(problem));
    QCOMPARE(f.open()->messages(a).size(), size_t(2));
    QCOMPARE(f.copiesOf(a), 1);
    // Damaged otherwise, it is another content and gets its own copy.
    const QByteArray other = R"([{"role":"USER","text":"乙"},{"role":"ROBOT","text":"?"}])";
    writeFile(f.ai() + "/" + a + ".json", other);
    QCOMPARE(store->messages(a).size(), size_t(1));
    QCOMPARE(store->messages(a).size(), size_t(1));
    QCOMPARE(f.copiesOf(a), 2);
    // A whole file that does not read, when its bytes are already kept, leaves that one copy.
    writeFile(f.ai() + "/" + a + ".json", original.left(20));
    QVERIFY(store->messages(a).empty());
    writeFile(f.ai() + "/" + a + ".json", original.left(20));
    QVERIFY(store->messages(a).empty());
    QVERIFY(!QFile::exists(f.ai() + "/" + a + ".json"));
    QCOMPARE(f.copiesOf(a), 3);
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
    // Set aside on opening, its bytes stay in the one copy already made.
    QVERIFY(!QFile::exists(f.ai() + "/" + a + ".json"));
    QCOMPARE(f.copiesOf(a), 1);
  }

  // Past the cap the index is neither read nor written over; the list comes from the files.
  void indexOverTheCapStaysAsItIs() {
    Fixture f;
    const QString a = AiHistoryStore::newSessionId();
    f.open()->save(a, conversation("甲"));
    const QByteArray index = readFile(f.ai() + "/index.json");
    {
      QFile big(f.ai() + "/index.json");
      QVERIFY(big.open(QIODevice::ReadWrite));
      QVERIFY(big.resize(AiHistoryStore::MAX_INDEX_BYTES + 1));
    }
    velkor::test::WarningCollector warnings;
    auto store = f.open();
    QCOMPARE(ids(*store), QStringList{a});
    QVERIFY(store->save(AiHistoryStore::newSessionId(), conversation("乙")));
    QCOMPARE(store->count(), 2);
    QCOMPARE(warnings.take().filter("not read, and not written").size(), 1);
    QCOMPARE(QFileInfo(f.ai() + "/index.json").size(), AiHistoryStore::MAX_INDEX_BYTES + 1);
    QVERIFY(readFile(f.ai() + "/index.json").startsWith(index));
  }

  // Conversations the index does not list (none: it is over its cap or gone) are read on a
  // worker; the list shows them once ready, and what is saved or deleted meanwhile wins.
  void unlistedConversationsJoinWhenReady_data() {
    QTest::addColumn<bool>("indexOverCap");
    QTest::newRow("index over its cap") << true;
    QTest::newRow("no index") << false;
  }
  void unlistedConversationsJoinWhenReady() {
    QFETCH(bool, indexOverCap);
    Fixture f;
    QStringList stored;
    {
      auto store = f.open();
      for (int i = 0; i < 100; ++i) {
        stored << AiHistoryStore::newSessionId();
        QVERIFY(store->save(stored.last(), conversation("问题" + std::to_string(i))));
      }
    }
    const QString damaged = AiHistoryStore::newSessionId();
    writeFile(f.ai() + "/" + damaged + ".json", "[{\"role\":");
    if (indexOverCap) {
      QFile big(f.ai() + "/index.json");
      QVERIFY(big.open(QIODevice::ReadWrite));
      QVERIFY(big.resize(AiHistoryStore::MAX_INDEX_BYTES + 1));
    } else {
      QVERIFY(QFile::remove(f.ai() + "/index.json"));
    }
    velkor::test::WarningCollector warnings;
    auto store = f.opening();
    QSignalSpy ready(store.get(), &AiHistoryStore::readyChanged);
    // Nothing of the folder was read on this thread.
    QVERIFY(!store->isReady());
    QCOMPARE(store->count(), 0);
    const QString changed = stored.takeAt(7), removed = stored.takeAt(11), fresh = AiHistoryStore::newSessionId();
    QVERIFY(store->save(changed, conversation("改过的问题", 2)));
    QVERIFY(store->save(fresh, conversation("新问题")));
    store->remove(removed);
    QVERIFY(ready.wait());
    QVERIFY(store->isReady());
    QCOMPARE(store->count(), 100 + 1);
    QStringList listed = ids(*store);
    QCOMPARE(listed.mid(0, 2), QStringList({fresh, changed}));
    QVERIFY(!listed.contains(removed));
    QVERIFY(!QFile::exists(f.ai() + "/" + removed + ".json"));
    for (const QString& id : stored) QVERIFY2(listed.contains(id), qPrintable(id));
    QCOMPARE(store->sessions().at(1).title, QString("改过的问题"));
    QCOMPARE(store->sessions().at(1).messageCount, 3);
    const auto damagedMeta = std::find_if(store->sessions().begin(), store->sessions().end(),
                                          [&](const AiSessionMeta& m) { return m.id == damaged; });
    QVERIFY(damagedMeta != store->sessions().end());
    QCOMPARE(damagedMeta->title, QString("已损坏的对话"));
    QCOMPARE(f.copiesOf(damaged), 1);
    // A sound index was written from the whole list; one over its cap was left alone.
    if (indexOverCap) {
      QCOMPARE(QFileInfo(f.ai() + "/index.json").size(), AiHistoryStore::MAX_INDEX_BYTES + 1);
    } else {
      auto reopened = f.opening();
      QCOMPARE(reopened->sessions(), store->sessions());
    }
    QCOMPARE(warnings.take().filter("not read, and not written").size(), indexOverCap ? 1 : 0);
  }

  // Deleting everything while the worker still looks also deletes what it finds.
  void deleteAllWhileLookingLeavesNothing() {
    Fixture f;
    {
      auto store = f.open();
      for (int i = 0; i < 50; ++i) QVERIFY(store->save(AiHistoryStore::newSessionId(), conversation("问")));
    }
    QVERIFY(QFile::remove(f.ai() + "/index.json"));
    auto store = f.opening();
    QSignalSpy ready(store.get(), &AiHistoryStore::readyChanged);
    store->deleteAll();
    const QString kept = AiHistoryStore::newSessionId();
    QVERIFY(store->save(kept, conversation("删除之后")));
    QVERIFY(ready.wait());
    QCOMPARE(ids(*store), QStringList{kept});
    QCOMPARE(QDir(f.ai()).entryList({"*-*.json"}), QStringList{kept + ".json"});
    QCOMPARE(ids(*f.open()), QStringList{kept});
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
