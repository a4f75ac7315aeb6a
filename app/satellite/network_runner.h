#pragma once
// Where the tracker's downloads run: a facade of the tracker's own and, normally, a thread
// of its own with an event loop on which that facade is used and its answers are read and
// parsed (the element sets are 2 MB). Without the thread everything runs at once on the
// caller's thread (tests whose transport answers on the GUI thread).
//
// Made and stopped on the GUI thread. Work posted runs in order; whatever it hands back to
// the GUI thread goes through QMetaObject::invokeMethod. Nothing runs past stop(), so the
// facade may go with the runner.

#include <functional>
#include <memory>
#include <optional>

#include <QPointer>
#include <QString>

#include "core/shared/net/service_hosts.h"

class QObject;

namespace velkor::facade {
class VelkorApi;
}
namespace velkor::shared::net {
class HttpTransport;
}

namespace velkor::app {

class NetworkThread;

class NetworkRunner {
 public:
  // `hosts` absent: the production hosts, and `transport` (absent: a new
  // URLSessionTransport) is also installed into the process-wide facade, through which
  // the weather and quote stores fetch. With `ownThread` the transport must answer on the
  // thread that called it, as URLSessionTransport does.
  NetworkRunner(std::optional<shared::net::ServiceHosts> hosts, std::shared_ptr<shared::net::HttpTransport> transport,
                bool ownThread);
  ~NetworkRunner();
  NetworkRunner(const NetworkRunner&) = delete;
  NetworkRunner& operator=(const NetworkRunner&) = delete;

  // The catalogue mirror as a user reads it (without a scheme).
  const QString& mirrorHost() const { return mirrorHost_; }
  // Runs `operation` with the facade on the network thread (or at once without one).
  void run(std::function<void(facade::VelkorApi&)> operation);
  // Runs `work` there after everything asked for so far (or at once without a thread).
  void post(std::function<void()> work);
  // Calls `done` on `context`'s thread once everything asked for so far has run, unless
  // `context` is gone by then; at once without a thread.
  void afterPosted(QObject* context, std::function<void()> done);
  // Waits for the work posted so far and ends the thread; later work is dropped.
  void stop();

 private:
  std::unique_ptr<facade::VelkorApi> api_;
  std::unique_ptr<NetworkThread> thread_;
  QString mirrorHost_;
};

}  // namespace velkor::app
