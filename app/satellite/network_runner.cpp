#include "app/satellite/network_runner.h"

#include <QMetaObject>
#include <QObject>

#include "app/platform/core_services.h"
#include "app/platform/network_thread.h"
#include "app/platform/url_session_transport.h"
#include "core/facade/velkor_api.h"

namespace velkor::app {

using facade::VelkorApi;

namespace {

// The host as a user reads it: a test or deployment may give it with a scheme.
QString displayHost(const std::string& host) {
  QString h = QString::fromStdString(host);
  const qsizetype scheme = h.indexOf(QStringLiteral("://"));
  return scheme < 0 ? h : h.mid(scheme + 3);
}

}  // namespace

NetworkRunner::NetworkRunner(std::optional<shared::net::ServiceHosts> hosts,
                             std::shared_ptr<shared::net::HttpTransport> transport, bool ownThread) {
  if (!transport) transport = URLSessionTransport::makeShared();
  // A facade of the runner's own: its element-set cache is then touched by one thread alone.
  api_ = std::make_unique<VelkorApi>(hosts.value_or(shared::net::ServiceHosts{}));
  api_->installHttpTransport(transport);
  if (hosts) {
    mirrorHost_ = displayHost(hosts->mirror);
  } else {
    // The weather and quote stores fetch through the process-wide facade.
    installHttpTransport(transport);
    mirrorHost_ = displayHost(std::string(shared::net::DEFAULT_MIRROR_HOST));
  }
  if (ownThread) thread_ = std::make_unique<NetworkThread>(QStringLiteral("velkor-network"));
}

NetworkRunner::~NetworkRunner() { stop(); }

void NetworkRunner::stop() {
  if (thread_) thread_->stop();
}

void NetworkRunner::run(std::function<void(VelkorApi&)> operation) {
  if (!thread_) {
    operation(*api_);
    return;
  }
  thread_->post([api = api_.get(), operation = std::move(operation)] { operation(*api); });
}

void NetworkRunner::post(std::function<void()> work) {
  if (thread_)
    thread_->post(std::move(work));
  else
    work();
}

void NetworkRunner::afterPosted(QObject* context, std::function<void()> done) {
  if (!thread_) {
    done();
    return;
  }
  thread_->post([context = QPointer<QObject>(context), done = std::move(done)] {
    if (context) QMetaObject::invokeMethod(context.data(), done, Qt::QueuedConnection);
  });
}

}  // namespace velkor::app
