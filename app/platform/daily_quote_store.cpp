/*
 * Keeps the home quote: the constructor starts from the built-in quote for today and then the
 * settings, refreshIfNeeded fetches when the stored day number is not today's, and apply, queued
 * onto the application's thread, stores a good result with today's number and emits changed.
 */
#include "app/platform/daily_quote_store.h"

#include <QCoreApplication>
#include <QPointer>

#include "app/platform/user_defaults.h"
#include "app/platform/weather_store.h"

namespace velkor::app {

const QString DailyQuoteStore::TEXT_KEY = QStringLiteral("velkor.dailyQuote.text");
const QString DailyQuoteStore::FROM_KEY = QStringLiteral("velkor.dailyQuote.from");
const QString DailyQuoteStore::DAY_KEY = QStringLiteral("velkor.dailyQuote.epochDay");

namespace {

// Empty until setSharedFetcher installs one.
DailyQuoteStore::Fetcher& sharedFetcher() {
  static DailyQuoteStore::Fetcher fetcher;
  return fetcher;
}

}  // namespace

DailyQuoteStore::DailyQuoteStore(UserDefaults& defaults, Fetcher fetcher, Today today, QObject* parent)
    : QObject(parent), defaults_(defaults), fetcher_(std::move(fetcher)), today_(std::move(today)) {
  if (!today_) today_ = [] { return QDate::currentDate(); };
  text_ = DailyQuote::forDate(today_());
  // A stored text wins over the built-in quote; the source is read only alongside a non-empty
  // stored text.
  const QString stored = defaults_.stringValue(TEXT_KEY).value_or(QString());
  if (!stored.isEmpty()) {
    text_ = stored;
    from_ = defaults_.stringValue(FROM_KEY).value_or(QString());
  }
}

DailyQuoteStore& DailyQuoteStore::shared() {
  // Created on first use and never deleted. The lambda looks the fetcher up on every call, so
  // setSharedFetcher may run after shared(); with none installed, `done` is called at once with an
  // error text.
  static DailyQuoteStore* instance = new DailyQuoteStore(UserDefaults::standard(), [](Done done) {
    if (const Fetcher& f = sharedFetcher()) {
      f(std::move(done));
    } else {
      done({QString(), QString(), QStringLiteral("未安装网络实现")});
    }
  });
  return *instance;
}

void DailyQuoteStore::setSharedFetcher(Fetcher fetcher) { sharedFetcher() = std::move(fetcher); }

qint64 DailyQuoteStore::localDayNumber(const QDate& date) {
  // A plain Julian-day difference: 1970-01-02 gives 1.
  return date.toJulianDay() - QDate(1970, 1, 1).toJulianDay();
}

QString DailyQuoteStore::displayText() const {
  return from_.isEmpty() ? text_ : text_ + QStringLiteral(" —— ") + from_;
}

void DailyQuoteStore::refreshIfNeeded() {
  // A missing day key reads as 0 and forces a fetch.
  const qint64 stored = defaults_.intValue(DAY_KEY).value_or(0);
  if (stored == 0 || stored != localDayNumber(today_())) refresh();
}

void DailyQuoteStore::refresh() {
  // One fetch at a time; calls while loading are dropped.
  if (isLoading_) return;
  isLoading_ = true;
  emit changed();
  QPointer<DailyQuoteStore> self(this);
  fetcher_([self](QuoteResult result) {
    // The QPointer and a queued call on qApp move apply onto the application's thread and drop the
    // result if the store is gone by then.
    QMetaObject::invokeMethod(
        qApp,
        [self, result = std::move(result)] {
          if (self) self->apply(result);
        },
        Qt::QueuedConnection);
  });
}

void DailyQuoteStore::apply(const QuoteResult& result) {
  isLoading_ = false;
  const QString trimmed = result.text.trimmed();
  // A failed or blank result keeps the current quote and stores no day, so the next
  // refreshIfNeeded tries again; changed is emitted either way so isLoading clears.
  if (!result.error && !trimmed.isEmpty()) {
    text_ = trimmed;
    from_ = result.from;
    defaults_.setInt(DAY_KEY, localDayNumber(today_()));
    defaults_.setString(TEXT_KEY, trimmed);
    defaults_.setString(FROM_KEY, result.from);
  }
  emit changed();
}

}  // namespace velkor::app
