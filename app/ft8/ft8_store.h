#pragma once
// The operator's FT8 station: callsign, Maidenhead grid and band, each written to the
// settings ("velkor.ft8.callsign", "velkor.ft8.grid", "velkor.ft8.band") as typed on every
// change; the fixed table of FT8 dial frequencies; and the logging of a finished automatic
// QSO into the QSO log. Messages are built from `normalizedCallsign`/`normalizedGrid` (trimmed,
// upper case). GUI thread only.

#include <span>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "app/platform/qml_shared.h"

namespace velkor::app {

class QsoStore;
class UserDefaults;

class Ft8Store : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString callsign READ callsign WRITE setCallsign NOTIFY callsignChanged)
  Q_PROPERTY(QString grid READ grid WRITE setGrid NOTIFY gridChanged)
  Q_PROPERTY(QString band READ band WRITE setBand NOTIFY bandChanged)
  // As the screens show them: the callsign in upper case, the grid in its standard case.
  Q_PROPERTY(QString normalizedCallsign READ normalizedCallsign NOTIFY callsignChanged)
  Q_PROPERTY(QString gridText READ gridText NOTIFY gridChanged)
  Q_PROPERTY(QString bandText READ bandText NOTIFY bandChanged)
  Q_PROPERTY(QVariantList bands READ bandList CONSTANT)

 public:
  struct Band {
    const char* id;
    qint64 freqHz;  // FT8 dial frequency
  };
  static const std::span<const Band> bands;
  static constexpr qint64 DEFAULT_FREQ_HZ = 7074000;

  Ft8Store(UserDefaults& defaults, QsoStore& log, QObject* parent = nullptr);
  static Ft8Store& shared();
  static Ft8Store* create(QQmlEngine*, QJSEngine*) { return qmlSharedInstance(shared()); }

  QString callsign() const { return callsign_; }
  QString grid() const { return grid_; }
  QString band() const { return band_; }
  void setCallsign(const QString& v);
  void setGrid(const QString& v);
  void setBand(const QString& v);

  QString normalizedCallsign() const;
  QString normalizedGrid() const { return grid_.trimmed().toUpper(); }
  QString gridText() const;
  // The dial frequency of a band name; 7 074 000 Hz for a name not in the table.
  static qint64 freqOf(const QString& band);
  // "40m · 7.074 MHz".
  static QString bandLabel(const QString& band);
  QString bandText() const { return bandLabel(band_); }
  // [{"id": "160m", "freqHz": 1840000, "label": "160m · 1.840 MHz"}, …] for the pickers.
  static QVariantList bandList();

  struct AutoQso {
    QString target;          // the worked station
    QString text;            // the last decoded message of the exchange
    QString reportSent;      // "-12"
    QString reportReceived;  // "-08"; empty when none was heard
    QString grid;            // the partner's locator; empty when none was heard
  };
  // Logs a finished automatic QSO as complete, now, on the current band, with the own
  // callsign and grid; empty, or the save error (the entry then stays in memory).
  QString recordAutoQso(const AutoQso& qso);

 signals:
  void callsignChanged();
  void gridChanged();
  void bandChanged();

 private:
  UserDefaults& defaults_;
  QsoStore& log_;
  QString callsign_;
  QString grid_;
  QString band_;
};

}  // namespace velkor::app
