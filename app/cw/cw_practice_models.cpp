/*
 * Implements the logic of four QML models for the CW screens. Free practice builds five groups of
 * five random characters from the stored character set, plays them and compares the user's copy
 * character by character. The converter turns text into Morse and back. The course list is fixed.
 * A lesson model gets its text from the shared tutorial content and plays through a player it is
 * handed. Both kinds of playback go through togglePlayText, which reads speed and pitch from the
 * settings store each time it starts.
 */
#include "app/cw/cw_practice_models.h"

#include <QQmlEngine>
#include <QStringList>
#include <QTextBoundaryFinder>

#include "app/cw/cw_settings_store.h"
#include "core/shared/morse_code.h"

namespace velkor::app {

namespace {

QString fromStd(const std::string& s) { return QString::fromStdString(s); }

// Plays `text` at the current settings, or stops a sound in progress.
void togglePlayText(MorsePlayer& player, const CwSettingsStore& settings, const QString& text) {
  // A second call while sound is playing stops it instead of restarting, so one button can start
  // and stop playback.
  if (player.isPlaying()) {
    player.stop();
    return;
  }
  const QString morse = fromStd(shared::MorseCode::toMorse(text.toStdString()));
  // Speed and pitch are read at each start, so a settings change takes effect on the next play.
  player.play(morse, settings.wpm(), static_cast<double>(settings.toneHz()));
}

// Upper-cased, without any Unicode white space, cut into user-perceived characters.
QStringList normalisedGraphemes(const QString& s) {
  // Blanks are dropped before the text is split, so spacing in the copy never counts: "ab c" and
  // "A BC" both give A, B, C.
  QString packed;
  for (const QChar c : s.toUpper())
    if (!c.isSpace()) packed.append(c);
  QStringList out;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, packed);
  qsizetype start = 0;
  while (finder.toNextBoundary() != -1) {
    const qsizetype end = finder.position();
    // The check on end against start keeps empty pieces out of the list.
    if (end > start) out.append(packed.mid(start, end - start));
    start = end;
  }
  return out;
}

}  // namespace

// ---- Free practice ----

CwPracticeModel::CwPracticeModel(QObject* parent) : QObject(parent), settings_(CwSettingsStore::shared()) {}

// Takes the settings store and the tone output from the caller instead of using the shared store.
CwPracticeModel::CwPracticeModel(CwSettingsStore& settings, std::unique_ptr<ToneOutput> output, QObject* parent)
    : QObject(parent), settings_(settings), player_(std::move(output)) {}

QVariantList CwPracticeModel::characterSets() {
  auto entry = [](const char* label, const char* tag) {
    return QVariantMap{{"label", QString::fromUtf8(label)}, {"tag", QString::fromUtf8(tag)}};
  };
  return {entry("字母", "letters"), entry("数字", "numbers"), entry("符号", "symbols"), entry("字母+数字", "custom")};
}

void CwPracticeModel::setInput(const QString& v) {
  if (v == input_) return;
  input_ = v;
  emit inputChanged();
}

void CwPracticeModel::generate() {
  QStringList groups;
  const std::string set = settings_.characterSet().toStdString();
  // Five groups of five joined by single spaces: for single-code-unit characters the text is 5×5+4
  // = 29 characters long.
  for (int i = 0; i < 5; ++i) groups.append(fromStd(shared::MorseCode::generateRandomCharacters(set, 5)));
  text_ = groups.join(QLatin1Char(' '));
  generated_ = true;
  emit textChanged();
  // Clears the old copy and result so that a verdict on the previous text is never shown next to
  // the new one.
  setInput(QString());
  result_.clear();
  hasResult_ = false;
  allCorrect_ = false;
  emit resultChanged();
}

void CwPracticeModel::togglePlay() {
  // With an empty text and nothing playing there is nothing to do, but a call still stops any
  // sound that is playing.
  if (text_.isEmpty() && !player_.isPlaying()) return;
  togglePlayText(player_, settings_, text_);
}

CwPracticeModel::Comparison CwPracticeModel::compareCopy(const QString& text, const QString& answer) {
  const QStringList expected = normalisedGraphemes(text);
  const QStringList given = normalisedGraphemes(answer);
  if (expected == given) return {true, QStringLiteral("全对 %1 个字符").arg(expected.size())};
  // Characters are compared by position up to the shorter length, so one missing character shifts
  // every later one: "ABC" against "AC" matches only A, giving 正确 1/3. The total is always the
  // length of the expected text.
  qsizetype correct = 0;
  const qsizetype n = std::min(expected.size(), given.size());
  for (qsizetype i = 0; i < n; ++i)
    if (expected[i] == given[i]) ++correct;
  return {false, QStringLiteral("正确 %1/%2 个字符\n答案：%3").arg(correct).arg(expected.size()).arg(text)};
}

void CwPracticeModel::check() {
  // When either side is empty no check runs, and any earlier result stays shown.
  if (text_.isEmpty() || input_.isEmpty()) return;
  const Comparison c = compareCopy(text_, input_);
  result_ = c.text;
  allCorrect_ = c.allCorrect;
  hasResult_ = true;
  emit resultChanged();
}

// ---- Converter ----

void CwCodecModel::setPlain(const QString& v) {
  if (v == plain_) return;
  plain_ = v;
  emit plainChanged();
}

void CwCodecModel::setMorse(const QString& v) {
  if (v == morse_) return;
  morse_ = v;
  emit morseChanged();
}

void CwCodecModel::encode() {
  // Empty input leaves the other field as it is; setMorse emits a signal only when the value
  // changes.
  if (plain_.isEmpty()) return;
  setMorse(fromStd(shared::MorseCode::encode(plain_.toStdString())));
}

void CwCodecModel::decode() {
  if (morse_.isEmpty()) return;
  setPlain(fromStd(shared::MorseCode::decode(morse_.toStdString())));
}

// ---- Courses ----

CwTutorialModel::CwTutorialModel(QObject* parent) : QObject(parent) {}

CwTutorialModel::CwTutorialModel(std::unique_ptr<ToneOutput> output, QObject* parent)
    : QObject(parent), player_(std::move(output)) {}

QVariantList CwTutorialModel::courses() {
  auto course = [](int id, const char* title, const char* detail, int lessons) {
    return QVariantMap{
        {"id", id}, {"title", QString::fromUtf8(title)}, {"detail", QString::fromUtf8(detail)}, {"lessons", lessons}};
  };
  return {course(1, "Koch 课程", "每课增加 1 个字符，从 K/M 开始", 26),
          course(2, "字符组", "3 字符一组，练习节奏与间隔", 10), course(3, "呼号训练", "随机中国呼号", 10),
          course(4, "文本训练", "CQ / 通联常用句型", 10)};
}

QString CwTutorialModel::kochLessonChars(int lesson) {
  return fromStd(shared::MorseCode::kochLessonChars(static_cast<std::int32_t>(lesson)));
}

// ---- One lesson ----

CwLessonModel::CwLessonModel(QObject* parent) : CwLessonModel(CwSettingsStore::shared(), parent) {}

CwLessonModel::CwLessonModel(CwSettingsStore& settings, QObject* parent) : QObject(parent), settings_(settings) {}

// The player is only pointed to here; this model never deletes it.
void CwLessonModel::setPlayer(MorsePlayer* p) {
  if (p == player_) return;
  player_ = p;
  emit playerChanged();
}

// Changing the course or the lesson does not make a new text; refresh() must be called afterwards.
void CwLessonModel::setCourseId(int v) {
  if (v == courseId_) return;
  courseId_ = v;
  emit lessonChanged();
}

void CwLessonModel::setLesson(int v) {
  if (v == lesson_) return;
  lesson_ = v;
  emit lessonChanged();
}

void CwLessonModel::setInput(const QString& v) {
  if (v == input_) return;
  input_ = v;
  emit inputChanged();
}

void CwLessonModel::setShowAnswer(bool v) {
  if (v == showAnswer_) return;
  showAnswer_ = v;
  emit showAnswerChanged();
}

void CwLessonModel::refresh() {
  // Each call draws a new text, but it leaves the user's copy and the showAnswer flag unchanged.
  text_ = fromStd(shared::MorseCode::tutorialContent(courseId_, lesson_, TEXT_LENGTH));
  emit textChanged();
}

void CwLessonModel::togglePlay() {
  // With no player set, togglePlay and stop do nothing.
  if (player_) togglePlayText(*player_, settings_, text_);
}

void CwLessonModel::stop() {
  if (player_) player_->stop();
}

}  // namespace velkor::app
