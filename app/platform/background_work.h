#pragma once
// Runs `work` on the global thread pool and hands its result to `done` on the GUI thread,
// unless `owner` has been destroyed by then.

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QtConcurrent>

namespace velkor::app {

template <class Work, class Done>
void runInBackground(QObject* owner, Work work, Done done) {
  QPointer<QObject> guard(owner);
  (void)QtConcurrent::run([guard, work = std::move(work), done = std::move(done)]() mutable {
    auto result = work();
    QMetaObject::invokeMethod(
        qApp,
        [guard, done = std::move(done), result = std::move(result)]() mutable {
          if (guard) done(std::move(result));
        },
        Qt::QueuedConnection);
  });
}

}  // namespace velkor::app
