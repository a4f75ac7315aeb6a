#pragma once
// The CW practice settings: speed, pitch, character set and the interval flag. Each
// assignment is stored at once; a missing or ill-typed stored value reads as its default.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "app/platform/qml_shared.h"

namespace velkor::app {

class UserDefaults;

class CwSettingsStore : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(CwSettings)
  QML_SINGLETON
  Q_PROPERTY(int wpm READ wpm WRITE setWpm NOTIFY wpmChanged)
  Q_PROPERTY(int toneHz READ toneHz WRITE setToneHz NOTIFY toneHzChanged)
  Q_PROPERTY(QString characterSet READ characterSet WRITE setCharacterSet NOTIFY characterSetChanged)
  Q_PROPERTY(bool playModeInterval READ playModeInterval CONSTANT)

 public:
  static constexpr int DEFAULT_WPM = 20;
  static constexpr int DEFAULT_TONE_HZ = 700;

  explicit CwSettingsStore(UserDefaults& defaults, QObject* parent = nullptr);
  static CwSettingsStore& shared();
  // The QML singleton is the process-wide instance, owned by C++.
  static CwSettingsStore* create(QQmlEngine*, QJSEngine*) { return qmlSharedInstance(shared()); }

  int wpm() const { return wpm_; }
  int toneHz() const { return toneHz_; }
  QString characterSet() const { return characterSet_; }
  bool playModeInterval() const { return playModeInterval_; }
  void setWpm(int v);
  void setToneHz(int v);
  void setCharacterSet(const QString& v);

 signals:
  void wpmChanged();
  void toneHzChanged();
  void characterSetChanged();

 private:
  UserDefaults& defaults_;
  int wpm_;
  int toneHz_;
  QString characterSet_;
  bool playModeInterval_;
};

}  // namespace velkor::app
