// The CW screens' logic (free practice, converter, courses, lessons) and the screens
// themselves loaded offscreen, driven through their objectNames, with no QML warning.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtTest>

#include "app/cw/cw_practice_models.h"
#include "app/cw/cw_settings_store.h"
#include "app/platform/location_provider.h"
#include "app/satellite/tracker_model.h"
#include "app/shell/app_root.h"
#include "app/shell/app_setup.h"
#include "app/shell/navigation_path.h"
#include "app/shell/route_destination.h"
#include "app_fixture.h"
#include "cw/fake_tone_output.h"
#include "test_support.h"

using namespace velkor::app;

// Screens are loaded through the same route resolution the shell uses, and every MorsePlayer they
// build gets a fake tone output, so playback is observed through the shared log rather than
// through a sound device.
class CwScreensTest : public QObject {
  Q_OBJECT

  std::shared_ptr<velkor::test::FakeToneLog> log_;
  // Started once in initTestCase; cleanup calls expectNoWarnings on it after each test, and item()
  // below emits a qWarning whenever a name is not found.
  velkor::test::AppFixture app_;

  // Every output made here writes into the same log_, so the log always reflects whichever player
  // started or stopped last.
  std::unique_ptr<velkor::test::FakeToneOutput> fakeOutput() {
    return std::make_unique<velkor::test::FakeToneOutput>(log_);
  }

  // Items made by repeaters and stacks are reached through the visual tree.
  static void collect(QQuickItem* at, QList<QQuickItem*>& out) {
    // Depth first with the parent before its children, so lookups by name return the item nearest
    // the root in visual order.
    out.append(at);
    for (QQuickItem* child : at->childItems()) collect(child, out);
  }
  static QList<QQuickItem*> allItems(QObject* root) {
    QList<QQuickItem*> out;
    // The visual tree reaches items that are only parented as QQuickItems, such as repeater and
    // stack delegates; findChildren then adds QObject children outside that tree, and contains()
    // keeps each item from appearing twice.
    if (auto* item = qobject_cast<QQuickItem*>(root)) collect(item, out);
    for (QQuickItem* child : root->findChildren<QQuickItem*>())
      if (!out.contains(child)) out.append(child);
    return out;
  }
  // Returns the first item with that objectName in the order allItems gives; when none matches, it
  // logs the name and returns null.
  QQuickItem* item(QObject* root, const QString& name) {
    for (QQuickItem* i : allItems(root))
      if (i->objectName() == name) return i;
    qWarning("no item %s", qPrintable(name));
    return nullptr;
  }
  // Emits the clicked signal by name instead of simulating a press, so it works on items in
  // windows that are never shown or exposed.
  static void click(QQuickItem* button) { QMetaObject::invokeMethod(button, "clicked"); }

  // One screen of a route in a window, built as the shell builds it.
  QObject* open(QQmlEngine& engine, QQuickWindow& window, Route::Kind kind) {
    // The url and the initial properties both come from RouteDestination, so the screen receives
    // the same properties it would get inside the app.
    const Destination d = RouteDestination::resolve(Route::plain(kind), nullptr, nullptr);
    QQmlComponent component(&engine, d.url);
    QObject* screen = component.createWithInitialProperties(d.properties);
    // If loading fails, the component's error text is logged.
    if (!screen) qWarning("%s", qPrintable(component.errorString()));
    auto* page = qobject_cast<QQuickItem*>(screen);
    page->setParentItem(window.contentItem());
    // A fixed 400×860 size gives layouts a real width and height, and processEvents lets queued
    // work from creation run before the test inspects any item.
    page->setSize(QSizeF(400, 860));
    QCoreApplication::processEvents();
    return screen;
  }

 private slots:
  void initTestCase() {
    app_.start();
    log_ = std::make_shared<velkor::test::FakeToneLog>();
    // Installed once for the whole test case, so players created inside QML screens, which the
    // test cannot construct itself, also get fake outputs writing to log_.
    MorsePlayer::setDefaultOutputFactory([this] { return fakeOutput(); });
  }
  // Assigning into the existing log, rather than replacing the pointer, keeps every output already
  // made pointing at the log this test reads.
  void init() { *log_ = {}; }
  void cleanup() { app_.expectNoWarnings(); }

  void generatedTextsFollowTheCharacterSet() {
    velkor::test::FreshSettings fresh;
    CwSettingsStore settings(*fresh.defaults);
    CwPracticeModel practice(settings, fakeOutput());
    // Each tag paired with the characters it may produce; "custom" is checked against letters plus
    // digits.
    const QList<QPair<QString, QString>> pools = {{"letters", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
                                                  {"numbers", "0123456789"},
                                                  {"symbols", ".,?!-/()"},
                                                  {"custom", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"}};
    for (const auto& [tag, pool] : pools) {
      settings.setCharacterSet(tag);
      practice.generate();
      const QString t = practice.text();
      // Five groups of five separated by single spaces: 25 + 4 = 29 characters, with spaces at
      // indices 5, 11, 17 and 23, exactly where i % 6 == 5.
      QCOMPARE(t.size(), 29);
      for (int i = 0; i < t.size(); ++i) {
        if (i % 6 == 5)
          QCOMPARE(t[i], QChar(' '));
        else
          QVERIFY2(pool.contains(t[i]), qPrintable(tag + ": " + t));
      }
    }
    QCOMPARE(CwPracticeModel::characterSets().size(), 4);
  }

  // The rows show that comparison ignores case and every blank, including tab and U+3000, then
  // counts matching positions; only an equal length with every position matching gives the short
  // form, and any other outcome appends the answer line.
  void comparingAnswers_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("result");
    const QString text = "QZTKA VEMXR OPLWN BDGSU HJYCI";
    const QString answerLine = "\n答案：" + text;
    QTest::newRow("case and blanks") << "qztkavemxr oplwn\tbdgsu\u3000hjyci"
                                     << "全对 25 个字符";
    // Dropping the N shifts every later character left: the first 14 (QZTKAVEMXR plus OPLW) match
    // and none of the remaining 11 positions line up, giving 14/25.
    QTest::newRow("one missing in the middle") << "QZTKA VEMXR OPLW BDGSU HJYCI"
                                               << "正确 14/25 个字符" + answerLine;
    // Extra characters past the end are not counted as errors, but they still keep the result out
    // of the all-correct form.
    QTest::newRow("longer than the text") << text + " X"
                                          << "正确 25/25 个字符" + answerLine;
    QTest::newRow("blanks only") << "   "
                                 << "正确 0/25 个字符" + answerLine;
    QTest::newRow("one wrong") << "QZTKA VEMXR OPLWN BDGSU HJYCX"
                               << "正确 24/25 个字符" + answerLine;
  }
  void comparingAnswers() {
    QFETCH(QString, answer);
    QFETCH(QString, result);
    QCOMPARE(CwPracticeModel::compare("QZTKA VEMXR OPLWN BDGSU HJYCI", answer), result);
  }

  void comparingWholeCharacters() {
    // An accented letter typed as letter + combining mark is one character, not two.
    QCOMPARE(CwPracticeModel::compare("E\u0301A", "e\u0301a"), QString("全对 2 个字符"));
    // É against E fails and A against A matches, so the count is 1 of 2.
    QCOMPARE(CwPracticeModel::compare("E\u0301A", "EA"), QString("正确 1/2 个字符\n答案：E\u0301A"));
  }

  void practiceFlow() {
    velkor::test::FreshSettings fresh;
    CwSettingsStore settings(*fresh.defaults);
    CwPracticeModel practice(settings, fakeOutput());
    // A fresh model has no text, so playing starts no output and checking yields no result.
    QVERIFY(!practice.generated());
    practice.togglePlay();  // nothing to play yet
    QCOMPARE(log_->starts, 0);
    practice.check();
    QVERIFY(!practice.hasResult());

    practice.generate();
    // Lower-case input still scores all correct, because case is ignored.
    practice.setInput(practice.text().toLower());
    practice.check();
    QCOMPARE(practice.result(), QString("全对 25 个字符"));
    QVERIFY(practice.allCorrect());
    // With only the last character missing, 24 positions match, but the result is no longer all
    // correct.
    practice.setInput(practice.text().left(24));
    practice.check();
    QVERIFY(!practice.allCorrect());

    // Plays at the stored speed and pitch; a new text leaves the sound going but resets
    // the answer and the result.
    settings.setWpm(40);
    practice.togglePlay();
    QVERIFY(practice.player()->isPlaying());
    QCOMPARE(log_->sampleRate, 44100);
    practice.generate();
    QVERIFY(practice.player()->isPlaying());
    QVERIFY(practice.input().isEmpty());
    QVERIFY(!practice.hasResult());
    QVERIFY(!practice.allCorrect());
    QVERIFY(practice.generated());
    // A second toggle while playing stops the player.
    practice.togglePlay();
    QVERIFY(!practice.player()->isPlaying());
  }

  void converter() {
    CwCodecModel codec;
    codec.setPlain("cQ De");
    codec.encode();
    // Letters are joined by single spaces and words by " / "; the plain text is upper-cased first.
    QCOMPARE(codec.morse(), QString("-.-. --.- / -.. ."));
    codec.setPlain("old");
    // Decoding overwrites the plain side from the current morse, discarding "old".
    codec.decode();
    QCOMPARE(codec.plain(), QString("CQ DE"));
    // Blanks are content: converting them replaces the other side.
    codec.setPlain("   ");
    codec.encode();
    QCOMPARE(codec.morse(), QString());
  }

  void coursesAndLessons() {
    const QVariantList courses = CwTutorialModel::courses();
    QCOMPARE(courses.size(), 4);
    QList<int> lessons;
    for (const QVariant& c : courses) lessons.append(c.toMap().value("lessons").toInt());
    // One lesson count per course, read from the "lessons" key of each course map.
    QCOMPARE(lessons, (QList<int>{26, 10, 10, 10}));
    QCOMPARE(courses[2].toMap().value("title").toString(), QString("呼号训练"));
    QCOMPARE(CwTutorialModel::kochLessonChars(1), QString("K"));
    QCOMPARE(CwTutorialModel::kochLessonChars(2), QString("KM"));
    // Lessons 1, 2 and 26 are successive prefixes of one sequence, and lesson 26 is the full
    // 26-character order.
    QCOMPARE(CwTutorialModel::kochLessonChars(26), QString("KMURESNAPTLWI.JZ=FOY,VG5/Q"));

    velkor::test::FreshSettings fresh;
    CwSettingsStore settings(*fresh.defaults);
    CwTutorialModel tutorial(fakeOutput());
    CwLessonModel lesson(settings);
    // The lesson model uses the tutorial's player instead of owning one, so stopping the lesson
    // silences the player the tutorial exposes.
    lesson.setPlayer(tutorial.player());
    lesson.refresh();
    // Lesson 1 has a single character, so its 25-character text is all K.
    QCOMPARE(lesson.text(), QString(25, 'K'));
    lesson.setLesson(3);
    lesson.refresh();
    QCOMPARE(lesson.text().size(), 25);
    // Lesson 3 draws only from the first three characters, KMU.
    for (const QChar c : lesson.text()) QVERIFY(QString("KMU").contains(c));
    lesson.togglePlay();
    QVERIFY(tutorial.player()->isPlaying());
    lesson.stop();
    QVERIFY(!tutorial.player()->isPlaying());
  }

  void menuScreen() {
    QQmlEngine engine;
    QQuickWindow window;
    // Opens the menu route on its own, outside any tab stack, and reads its rows by objectName.
    QScopedPointer<QObject> page(open(engine, window, Route::CwPractice));
    QCOMPARE(page->property("title").toString(), QString("CW 练习"));
    QCOMPARE(item(page.data(), "freePracticeRow")->property("text").toString(), QString("自由练习"));
    QCOMPARE(item(page.data(), "tutorialRow")->property("subtitle").toString(),
             QString("Koch 课程 / 字符组 / 呼号 / 文本"));
    QCOMPARE(item(page.data(), "codecRow")->property("subtitle").toString(), QString("文本 ↔ 摩斯码互转"));
  }

  void menuOpensTheScreensOfItsTab() {
    // The menu in a tab's stack: its rows push routes, going back silences the screen.
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(400, 860);
    // The tools tab's path from the running app root drives the stack: clicking a row appends a
    // route, and removeLast pops it.
    NavigationPath* path = app_.objects().root->toolsPath();
    QQmlComponent component(&engine, QUrl("qrc:/qt-project.org/imports/Velkor/shell/TabStack.qml"));
    QScopedPointer<QObject> stack(component.createWithInitialProperties(
        {{"path", QVariant::fromValue(path)},
         {"rootUrl", QUrl("qrc:/qt-project.org/imports/Velkor/cw/CwPracticeHomeView.qml")}}));
    QVERIFY2(stack, qPrintable(component.errorString()));
    auto* stackItem = qobject_cast<QQuickItem*>(stack.data());
    stackItem->setParentItem(window.contentItem());
    stackItem->setSize(QSizeF(400, 860));
    for (const char* row : {"codecRow", "tutorialRow", "freePracticeRow"}) {
      click(item(stack.data(), row));
      // Transitions finish on the event loop, so depth is polled with QTRY rather than read at
      // once.
      QTRY_COMPARE(stackItem->property("depth").toInt(), 2);
      path->removeLast();
      QTRY_COMPARE(stackItem->property("depth").toInt(), 1);
    }
    click(item(stack.data(), "freePracticeRow"));
    QTRY_COMPARE(stackItem->property("depth").toInt(), 2);
    auto* page = qvariant_cast<QQuickItem*>(stackItem->property("currentItem"));
    QCOMPARE(page->property("title").toString(), QString("自由练习"));
    click(item(page, "generateButton"));
    click(item(page, "playButton"));
    // A set finished callback in the log marks an output that was started and not yet stopped;
    // popping the screen must clear it.
    QVERIFY(log_->finished);
    path->removeLast();
    QTRY_COMPARE(stackItem->property("depth").toInt(), 1);
    QTRY_VERIFY(!log_->finished);
  }

  void freePracticeScreen() {
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(400, 860);
    QScopedPointer<QObject> page(open(engine, window, Route::CwFreePractice));
    auto* practice = page->findChild<CwPracticeModel*>();
    QVERIFY(practice);
    QQuickItem* play = item(page.data(), "playButton");
    QQuickItem* check = item(page.data(), "checkButton");
    QVERIFY(item(page.data(), "practiceHint")->isVisible());
    // Before a text exists, the hint is shown and both play and check are disabled.
    QVERIFY(!play->isEnabled());
    QVERIFY(!check->isEnabled());
    QCOMPARE(item(page.data(), "wpmStepperLabel")->property("text").toString(),
             QString("速度 %1 WPM").arg(CwSettingsStore::shared().wpm()));

    click(item(page.data(), "generateButton"));
    QVERIFY(!item(page.data(), "practiceHint")->isVisible());
    QCOMPARE(item(page.data(), "practiceText")->property("text").toString().size(), 29);
    QVERIFY(play->isEnabled());
    // Check stays disabled until there is input to compare.
    QVERIFY(!check->isEnabled());
    click(play);
    QCOMPARE(play->property("text").toString(), QString("停止"));

    // Typing is capitalised as it goes; a new text clears the field.
    window.show();
    // The window must be exposed for key clicks to reach the focused field.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QQuickItem* field = item(page.data(), "answerField");
    field->forceActiveFocus();
    for (const char c : {'a', 'b', ' ', 'c'}) QTest::keyClick(&window, c);
    QCOMPARE(practice->input(), QString("AB C"));
    QCOMPARE(field->property("text").toString(), QString("AB C"));
    QVERIFY(check->isEnabled());
    click(item(page.data(), "generateButton"));
    QCOMPARE(field->property("text").toString(), QString());
    QVERIFY(!check->isEnabled());

    // Input made only of blanks still enables check, and it scores 0/25 because blanks are
    // ignored.
    practice->setInput("   ");
    QVERIFY(check->isEnabled());
    click(check);
    QQuickItem* result = item(page.data(), "resultLabel");
    QVERIFY(result->isVisible());
    QVERIFY(result->property("text").toString().startsWith("正确 0/25 个字符\n答案："));

    // Screenshot saved to the test output directory.
    QVERIFY(window.grabWindow().save(QString(VELKOR_TEST_OUTPUT_DIR) + "/cw_free_practice.png"));

    // Leaving the screen silences it.
    page.reset();
    // Destroying the page stops its player, which clears the finished callback in the log.
    QCOMPARE(log_->finished, nullptr);
  }

  // Without an output device "播放" says so under the button as it is pressed, on both
  // screens that play; a later play that starts clears it.
  void playWithoutAnOutputSaysWhyAtOnce() {
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(400, 860);
    QScopedPointer<QObject> practice(open(engine, window, Route::CwFreePractice));
    click(item(practice.data(), "generateButton"));
    QQuickItem* error = item(practice.data(), "playError");
    QVERIFY(!error->isVisible());
    // With fail set, the fake output refuses to start, so the error text must appear at once and
    // the button must stay in its idle label.
    log_->fail = true;
    click(item(practice.data(), "playButton"));
    QVERIFY(error->isVisible());
    QCOMPARE(error->property("text").toString(), QString("没有可用的音频输出设备"));
    QCOMPARE(item(practice.data(), "playButton")->property("text").toString(), QString("播放"));
    log_->fail = false;
    click(item(practice.data(), "playButton"));
    // A play that starts clears the error.
    QVERIFY(!error->isVisible());

    // The second screen is built in the same engine and window, and each screen is checked through
    // its own items.
    QScopedPointer<QObject> tutorial(open(engine, window, Route::CwTutorial));
    QQuickItem* stack = item(tutorial.data(), "lessonStack");
    // Row 1_1 opens lesson 1 of course 1 inside the tutorial's own lessonStack.
    click(item(tutorial.data(), "lessonRow1_1"));
    QTRY_COMPARE(stack->property("depth").toInt(), 2);
    auto* lesson = qvariant_cast<QQuickItem*>(stack->property("currentItem"));
    log_->fail = true;
    click(item(lesson, "lessonPlayButton"));
    QVERIFY(item(lesson, "lessonPlayError")->isVisible());
    QCOMPARE(item(lesson, "lessonPlayError")->property("text").toString(), QString("没有可用的音频输出设备"));
  }

  void converterScreen() {
    QQmlEngine engine;
    QQuickWindow window;
    QScopedPointer<QObject> page(open(engine, window, Route::CwMorseCodec));
    QQuickItem* plain = item(page.data(), "plainEditor");
    QQuickItem* morse = item(page.data(), "morseEditor");
    // Encode is disabled while the plain editor is empty.
    QVERIFY(!item(page.data(), "encodeButton")->isEnabled());
    plain->setProperty("text", "sos now");
    QVERIFY(item(page.data(), "encodeButton")->isEnabled());
    click(item(page.data(), "encodeButton"));
    QCOMPARE(morse->property("text").toString(), QString("... --- ... / -. --- .--"));
    morse->setProperty("text", ".- -...");
    click(item(page.data(), "decodeButton"));
    QCOMPARE(plain->property("text").toString(), QString("AB"));
    // Still editable after a conversion.
    plain->setProperty("text", " ");
    QVERIFY(item(page.data(), "encodeButton")->isEnabled());
  }

  void tutorialAndLessonScreens() {
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(400, 860);
    QScopedPointer<QObject> page(open(engine, window, Route::CwTutorial));
    QCOMPARE(page->property("title").toString(), QString("教程练习"));
    // Rows are named lessonRowC_N; each course must show exactly as many rows as its lesson count.
    const int counts[] = {26, 10, 10, 10};
    for (int c = 1; c <= 4; ++c) {
      int rows = 0;
      for (QQuickItem* row : allItems(page.data())) {
        if (row->objectName().startsWith(QString("lessonRow%1_").arg(c))) ++rows;
      }
      QCOMPARE(rows, counts[c - 1]);
    }
    QCOMPARE(item(page.data(), "lessonRow1_26")->property("value").toString(), QString("KMURESNAPTLWI.JZ=FOY,VG5/Q"));
    QCOMPARE(item(page.data(), "lessonRow1_1")->property("value").toString(), QString("K"));
    // Course 3 rows carry no character value.
    QCOMPARE(item(page.data(), "lessonRow3_4")->property("value").toString(), QString());

    // Lesson 7 of course 1 opens over the list with a fresh text of its characters.
    QQuickItem* stack = item(page.data(), "lessonStack");
    click(item(page.data(), "lessonRow1_7"));
    QTRY_COMPARE(stack->property("depth").toInt(), 2);
    // The page title follows the open lesson and reverts after going back.
    QCOMPARE(page->property("title").toString(), QString("第 7 课"));
    QQuickItem* lesson = qvariant_cast<QQuickItem*>(stack->property("currentItem"));
    const QString text = item(lesson, "lessonText")->property("text").toString();
    QCOMPARE(text.size(), 25);
    // Lesson 7 draws only from the first seven Koch characters, KMURESN.
    for (const QChar c : text) QVERIFY(QString("KMURESN").contains(c));

    // Answer hidden, shown, hidden again; the typed copy stays.
    auto* model = lesson->findChild<CwLessonModel*>();
    model->setInput("KMU");
    QVERIFY(!item(lesson, "lessonAnswer")->isVisible());
    item(lesson, "showAnswerSwitch")->setProperty("checked", true);
    // Setting checked does not emit toggled, so the signal is invoked by hand to run the switch's
    // handler.
    QMetaObject::invokeMethod(item(lesson, "showAnswerSwitch"), "toggled");
    QVERIFY(item(lesson, "lessonAnswer")->isVisible());
    QCOMPARE(item(lesson, "lessonAnswer")->property("text").toString(), text);
    model->setShowAnswer(false);
    QVERIFY(!item(lesson, "lessonAnswer")->isVisible());
    QCOMPARE(model->input(), QString("KMU"));

    // Playing, then back: the shared player falls silent; the next lesson starts silent.
    QQuickItem* play = item(lesson, "lessonPlayButton");
    click(play);
    QCOMPARE(play->property("text").toString(), QString("停止"));
    // Going back pops the lesson, and the tutorial's shared player must fall silent with it.
    click(item(page.data(), "backButton"));
    QTRY_COMPARE(stack->property("depth").toInt(), 1);
    auto* tutorial = page->findChild<CwTutorialModel*>();
    QVERIFY(!tutorial->player()->isPlaying());
    QCOMPARE(page->property("title").toString(), QString("教程练习"));
    click(item(page.data(), "lessonRow4_2"));
    QTRY_COMPARE(stack->property("depth").toInt(), 2);
    lesson = qvariant_cast<QQuickItem*>(stack->property("currentItem"));
    // The next lesson opens with its button in the idle state, even though the earlier lesson was
    // playing.
    QCOMPARE(item(lesson, "lessonPlayButton")->property("text").toString(), QString("播放"));
    QVERIFY(!item(lesson, "lessonText")->property("text").toString().isEmpty());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Waiting until the stack is no longer busy keeps the screenshot from catching a transition.
    QTRY_VERIFY(!stack->property("busy").toBool());
    QVERIFY(window.grabWindow().save(QString(VELKOR_TEST_OUTPUT_DIR) + "/cw_lesson.png"));
    click(item(page.data(), "backButton"));
    QTRY_COMPARE(stack->property("depth").toInt(), 1);
    QTRY_VERIFY(!stack->property("busy").toBool());
    QVERIFY(window.grabWindow().save(QString(VELKOR_TEST_OUTPUT_DIR) + "/cw_courses.png"));
  }
};

// QTEST_MAIN instead of the GUI-less variant, because this test creates windows and QML items.
QTEST_MAIN(CwScreensTest)
#include "cw_screens_test.moc"
