#pragma once
// The quote under the home clock: fetched at most once per local calendar day, the last
// good one kept in the settings, the built-in quote of the day until one was fetched.
// The day number is the count of local calendar days since 1970-01-01, so it moves by one
// at every local midnight, clock changes included.

#include <functional>
#include <optional>

#include <QDate>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "app/platform/qml_shared.h"

namespace velkor::app {

class UserDefaults;

struct QuoteResult {
  QString text;
  QString from;
  std::optional<QString> error;
};

class DailyQuoteStore : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(Quote)
  QML_SINGLETON
  Q_PROPERTY(QString text READ text NOTIFY changed)
  Q_PROPERTY(QString from READ from NOTIFY changed)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
  Q_PROPERTY(QString displayText READ displayText NOTIFY changed)

 public:
  using Done = std::function<void(QuoteResult)>;
  using Fetcher = std::function<void(Done done)>;  // `done` once, on any thread
  using Today = std::function<QDate()>;

  static const QString TEXT_KEY;
  static const QString FROM_KEY;
  static const QString DAY_KEY;

  DailyQuoteStore(UserDefaults& defaults, Fetcher fetcher, Today today = {}, QObject* parent = nullptr);
  static DailyQuoteStore& shared();
  // The QML singleton is the process-wide instance, owned by C++.
  static DailyQuoteStore* create(QQmlEngine*, QJSEngine*) { return qmlSharedInstance(shared()); }
  static void setSharedFetcher(Fetcher fetcher);

  static qint64 localDayNumber(const QDate& date);

  QString text() const { return text_; }
  QString from() const { return from_; }
  bool isLoading() const { return isLoading_; }
  QString displayText() const;

  Q_INVOKABLE void refreshIfNeeded();
  Q_INVOKABLE void refresh();

 signals:
  void changed();

 private:
  void apply(const QuoteResult& result);

  UserDefaults& defaults_;
  Fetcher fetcher_;
  Today today_;
  QString text_;
  QString from_;
  bool isLoading_ = false;
};

}  // namespace velkor::app
