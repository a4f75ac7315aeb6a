#pragma once
// Callsigns and Maidenhead locators in the form operators write them: a callsign in upper
// case ("BH4ABC"), a locator with its letter pairs alternating upper and lower case starting
// upper ("OM44", "OM44ab", "OM44ab12"); blanks around either are dropped. Pure functions,
// any thread; also reachable from QML as the singleton `StationText`, for fields that put
// what is typed into this form as it is typed.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velkor::app {

class StationText : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  using QObject::QObject;

  Q_INVOKABLE static QString callsign(const QString& text);
  Q_INVOKABLE static QString locator(const QString& text);
};

}  // namespace velkor::app
