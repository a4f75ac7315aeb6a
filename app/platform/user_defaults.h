#pragma once
// Typed settings over QSettings. Every value is stored as its JSON text (`true`, `5`, `"x"`,
// `[1,2]`), so the type a value was written with survives a restart and a reader can tell
// a value of the wrong type from a missing one. A reader that finds the wrong type gets
// nothing and the stored value stays as it is; only writers change what is stored.
// Safe to use from any thread (one lock per instance).
//
// A settings file that cannot be read (not INI, a folder in its place...) is never written:
// the run goes on with a private copy of whatever could be read, and `SettingsNotice` says
// so once. Every change is written at once; a write that fails is said once too.

#include <memory>
#include <optional>

#include <QJsonValue>
#include <QMutex>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

namespace velkor::app {

class UserDefaults {
 public:
  // Settings kept in the INI file at `filePath`.
  explicit UserDefaults(const QString& filePath);

  // The process-wide settings: "settings.ini" in the app's config folder.
  static UserDefaults& standard();
  // Points `standard()` at another file (tests: a fresh file per test). The object keeps
  // its identity, so stores holding it read the new file from then on.
  static void resetStandard(const QString& filePath);
  void reopen(const QString& filePath);

  // The stored JSON value; nothing when absent or not readable as JSON.
  std::optional<QJsonValue> value(const QString& key) const;
  std::optional<bool> boolValue(const QString& key) const;
  // A JSON number with an integral value in the 64-bit range.
  std::optional<qint64> intValue(const QString& key) const;
  std::optional<double> doubleValue(const QString& key) const;
  std::optional<QString> stringValue(const QString& key) const;

  void setValue(const QString& key, const QJsonValue& value);
  void setBool(const QString& key, bool v) { setValue(key, QJsonValue(v)); }
  void setInt(const QString& key, qint64 v) { setValue(key, QJsonValue(v)); }
  void setDouble(const QString& key, double v) { setValue(key, QJsonValue(v)); }
  void setString(const QString& key, const QString& v) { setValue(key, QJsonValue(v)); }
  void remove(const QString& key);
  bool contains(const QString& key) const;
  // The raw stored text (tests check that readers leave it alone).
  QString rawText(const QString& key) const;
  void setRawText(const QString& key, const QString& text);
  // Copies the stored value as it is, whatever its form, or removes `to` when `from` is absent.
  void copyRaw(const QString& from, const QString& to);
  void sync();
  // False when the file could not be read and this run works on a copy of it.
  bool isBackedByFile() const;

 private:
  void open(const QString& filePath);
  void written();

  mutable QMutex mutex_;
  QString filePath_;
  std::unique_ptr<QSettings> settings_;
  std::unique_ptr<QTemporaryDir> privateCopy_;  // set while the file could not be read
  bool writeFailed_ = false;
};

}  // namespace velkor::app
