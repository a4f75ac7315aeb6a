#pragma once
// The route list of one tab's stack. The list here is the truth; the tab's StackView
// mirrors it (pushes on `appended`, pops on `truncated`).

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "app/shell/route.h"

namespace velkor::app {

class NavigationPath : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("paths belong to the shell")
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  using QObject::QObject;

  int count() const { return routes_.size(); }
  const QList<Route>& routes() const { return routes_; }

  void append(const Route& route);
  Q_INVOKABLE void appendRoute(const QVariant& route);
  Q_INVOKABLE void removeLast();
  // Keeps the first `count` routes.
  Q_INVOKABLE void truncate(int count);

 signals:
  void appended(const QVariant& route);
  void truncated(int count);
  void countChanged();

 private:
  QList<Route> routes_;
};

}  // namespace velkor::app
