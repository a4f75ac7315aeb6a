#pragma once
// A thread with its own event loop for the core's network operations whose answers are
// large (the element-set catalogue, the transmitter list): the app's transport answers a
// request on the thread that made it, so the core's clients read and parse their answers
// here, not on the GUI thread. Whatever runs here hands its outcome to the GUI thread with
// QMetaObject::invokeMethod; the objects it uses belong to it alone.

#include <functional>
#include <memory>

#include <QString>

namespace velkor::app {

class NetworkThread {
 public:
  explicit NetworkThread(const QString& name);
  // Stops the thread first.
  ~NetworkThread();
  NetworkThread(const NetworkThread&) = delete;
  NetworkThread& operator=(const NetworkThread&) = delete;

  // Runs `work` on the thread, in the order posted; dropped once the thread is stopping.
  void post(std::function<void()> work);
  // Ends the thread once the work posted before has run (so files it writes are complete),
  // and waits for it. Transfers started there are then cancelled and their answers never
  // delivered. Called on the owner's thread; later calls do nothing.
  void stop();

 private:
  class Thread;
  std::unique_ptr<Thread> thread_;
};

}  // namespace velkor::app
