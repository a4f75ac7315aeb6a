#include "app/platform/network_thread.h"

#include <QMutex>
#include <QThread>

#include "app/platform/url_session_transport.h"

namespace velkor::app {

class NetworkThread::Thread : public QThread {
 public:
  Thread() : context_(new QObject) { context_->moveToThread(this); }
  ~Thread() override { delete context_; }  // only when the thread never ran

  void post(std::function<void()> work) {
    QMutexLocker lock(&mutex_);
    if (context_) QMetaObject::invokeMethod(context_, std::move(work), Qt::QueuedConnection);
  }

 protected:
  void run() override {
    const URLSessionTransport::AnswerOnThisThread answers;
    exec();
    QObject* context = nullptr;
    {
      QMutexLocker lock(&mutex_);
      std::swap(context, context_);
    }
    // Work posted but not run goes with it, destroyed here.
    delete context;
  }

 private:
  QMutex mutex_;
  QObject* context_;  // lives on the thread; null once it is stopping
};

NetworkThread::NetworkThread(const QString& name) : thread_(std::make_unique<Thread>()) {
  thread_->setObjectName(name);
  thread_->start();
}

NetworkThread::~NetworkThread() { stop(); }

void NetworkThread::post(std::function<void()> work) { thread_->post(std::move(work)); }

void NetworkThread::stop() {
  thread_->post([thread = thread_.get()] { thread->quit(); });
  thread_->wait();
}

}  // namespace velkor::app
