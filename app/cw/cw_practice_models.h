#pragma once
// Logic of the CW screens, testable without QML: free copy practice, the text/Morse
// converter, the course list and one lesson.

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "app/cw/morse_player.h"

namespace velkor::app {

class CwSettingsStore;

// Free copy practice: five random groups of five, played at the stored speed and pitch,
// and the comparison of what the user copied.
class CwPracticeModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(velkor::app::MorsePlayer* player READ player CONSTANT)
  Q_PROPERTY(QString text READ text NOTIFY textChanged)
  Q_PROPERTY(QString input READ input WRITE setInput NOTIFY inputChanged)
  Q_PROPERTY(QString result READ result NOTIFY resultChanged)
  Q_PROPERTY(bool hasResult READ hasResult NOTIFY resultChanged)
  // The copy matched the text exactly.
  Q_PROPERTY(bool allCorrect READ allCorrect NOTIFY resultChanged)
  Q_PROPERTY(bool generated READ generated NOTIFY textChanged)
  Q_PROPERTY(QVariantList characterSets READ characterSets CONSTANT)

 public:
  explicit CwPracticeModel(QObject* parent = nullptr);
  CwPracticeModel(CwSettingsStore& settings, std::unique_ptr<ToneOutput> output, QObject* parent = nullptr);

  MorsePlayer* player() { return &player_; }
  QString text() const { return text_; }
  QString input() const { return input_; }
  void setInput(const QString& v);
  QString result() const { return result_; }
  bool hasResult() const { return hasResult_; }
  bool allCorrect() const { return allCorrect_; }
  bool generated() const { return generated_; }
  // {label, tag} of each picker choice, in order.
  static QVariantList characterSets();

  Q_INVOKABLE void generate();
  // Plays the text, or stops when playing.
  Q_INVOKABLE void togglePlay();
  Q_INVOKABLE void check();
  Q_INVOKABLE void stop() { player_.stop(); }

  // The comparison of `answer` against `text` (see check()): whether every character
  // matched, and the text that says so.
  struct Comparison {
    bool allCorrect = false;
    QString text;
  };
  static Comparison compareCopy(const QString& text, const QString& answer);
  static QString compare(const QString& text, const QString& answer) { return compareCopy(text, answer).text; }

 signals:
  void textChanged();
  void inputChanged();
  void resultChanged();

 private:
  CwSettingsStore& settings_;
  MorsePlayer player_;
  QString text_;
  QString input_;
  QString result_;
  bool hasResult_ = false;
  bool allCorrect_ = false;
  bool generated_ = false;
};

// Text to Morse and back; plays nothing.
class CwCodecModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString plain READ plain WRITE setPlain NOTIFY plainChanged)
  Q_PROPERTY(QString morse READ morse WRITE setMorse NOTIFY morseChanged)

 public:
  using QObject::QObject;
  QString plain() const { return plain_; }
  QString morse() const { return morse_; }
  void setPlain(const QString& v);
  void setMorse(const QString& v);
  Q_INVOKABLE void encode();
  Q_INVOKABLE void decode();

 signals:
  void plainChanged();
  void morseChanged();

 private:
  QString plain_;
  QString morse_;
};

// The course list: the fixed courses and the player that its lessons borrow.
class CwTutorialModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(velkor::app::MorsePlayer* player READ player CONSTANT)
  Q_PROPERTY(QVariantList courses READ courses CONSTANT)

 public:
  explicit CwTutorialModel(QObject* parent = nullptr);
  CwTutorialModel(std::unique_ptr<ToneOutput> output, QObject* parent = nullptr);

  MorsePlayer* player() { return &player_; }
  // {id, title, detail, lessons} of each course, in order.
  static QVariantList courses();
  Q_INVOKABLE static QString kochLessonChars(int lesson);
  Q_INVOKABLE void stop() { player_.stop(); }

 private:
  MorsePlayer player_;
};

// One lesson: its practice text, the user's copy and whether the text is revealed.
class CwLessonModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(velkor::app::MorsePlayer* player READ player WRITE setPlayer NOTIFY playerChanged)
  Q_PROPERTY(int courseId READ courseId WRITE setCourseId NOTIFY lessonChanged)
  Q_PROPERTY(int lesson READ lesson WRITE setLesson NOTIFY lessonChanged)
  Q_PROPERTY(QString text READ text NOTIFY textChanged)
  Q_PROPERTY(QString input READ input WRITE setInput NOTIFY inputChanged)
  Q_PROPERTY(bool showAnswer READ showAnswer WRITE setShowAnswer NOTIFY showAnswerChanged)

 public:
  static constexpr int TEXT_LENGTH = 25;

  explicit CwLessonModel(QObject* parent = nullptr);
  CwLessonModel(CwSettingsStore& settings, QObject* parent = nullptr);

  MorsePlayer* player() const { return player_; }
  void setPlayer(MorsePlayer* p);
  int courseId() const { return courseId_; }
  void setCourseId(int v);
  int lesson() const { return lesson_; }
  void setLesson(int v);
  QString text() const { return text_; }
  QString input() const { return input_; }
  void setInput(const QString& v);
  bool showAnswer() const { return showAnswer_; }
  void setShowAnswer(bool v);

  // A new text of this course and lesson (each time the lesson is shown).
  Q_INVOKABLE void refresh();
  Q_INVOKABLE void togglePlay();
  Q_INVOKABLE void stop();

 signals:
  void playerChanged();
  void lessonChanged();
  void textChanged();
  void inputChanged();
  void showAnswerChanged();

 private:
  CwSettingsStore& settings_;
  MorsePlayer* player_ = nullptr;
  int courseId_ = 1;
  int lesson_ = 1;
  QString text_;
  QString input_;
  bool showAnswer_ = false;
};

}  // namespace velkor::app
