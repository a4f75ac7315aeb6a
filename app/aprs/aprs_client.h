#pragma once
// The APRS-IS connection: one TCP line connection at a time, the login (and filter) lines
// on every connection, CR LF framing, single lines sent on request, and reconnects with a
// growing delay for as long as the owner wants to be connected. It knows nothing of APRS
// contents. Everything runs on the thread that owns the client; callbacks are called there.

#include <functional>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "app/aprs/aprs_line_framer.h"

class QTcpSocket;

namespace velkor::app::aprs {

class AprsClient : public QObject {
  Q_OBJECT
 public:
  static constexpr int READ_CHUNK = 16384;
  // Seconds before the automatic attempt n (from 0): RETRY_DELAYS[min(n, 4)].
  static constexpr int RETRY_DELAYS[5] = {2, 5, 15, 30, 60};
  // A connection that stays up this long and has delivered lines resets the back-off, so a
  // server that accepts and drops (or stalls) is retried ever more slowly, not every 2 s.
  static constexpr int STABLE_SECONDS = 60;
  // APRS-IS servers send a comment at least every 20 s; silence this long means a dead link.
  static constexpr int IDLE_SECONDS = 90;
  static constexpr int CONNECT_TIMEOUT_SECONDS = 20;

  explicit AprsClient(QObject* parent = nullptr);
  ~AprsClient() override;

  void connect(const QString& host, quint16 port, const QString& login, const QString& filter);
  void reconnectIfNeeded();
  void forceReconnect();
  // Sends one line followed by CR LF; dropped without a ready connection. A line holding
  // CR, LF or NUL is refused, so no caller can start a second line.
  void send(const QString& line);
  void disconnect();

  bool isConnected() const { return connected_; }
  bool wantsConnection() const { return wantsConnection_; }
  int retryAttempt() const { return retryAttempt_; }

  // Milliseconds per "second" of every delay and time-out (tests shorten them; the
  // status texts keep the nominal seconds).
  void setSecondMs(int ms) { secondMs_ = ms; }

  std::function<void(const QString&)> onLine;
  std::function<void(const QString&)> onState;
  std::function<void(bool)> onConnectedChange;

 private:
  void openConnection();
  void onReady();
  void onReadable();
  void onClosed();
  void failAndRetry(const QString& reason);
  void dropSocket();
  void setConnected(bool value);
  void report(const QString& text);
  QString target() const;

  QTcpSocket* socket_ = nullptr;
  bool wantsConnection_ = false;
  QString host_;
  quint16 port_ = 0;
  QStringList handshakeLines_;
  int retryAttempt_ = 0;
  LineFramer framer_;
  int receivedLines_ = 0;
  bool connected_ = false;
  int secondMs_ = 1000;
  QTimer retryTimer_;
  QTimer stableTimer_;
  QTimer idleTimer_;
  QTimer connectTimer_;
};

}  // namespace velkor::app::aprs
