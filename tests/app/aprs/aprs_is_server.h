#pragma once
// A small APRS-IS server on 127.0.0.1 for the tests, speaking the documented protocol: a
// banner on accept, "# logresp CALL verified|unverified, server NAME" after the login line
// (verified when the passcode is the callsign's published hash), filter commands taken
// silently, keep-alive comments and replayed packets on request, and the faults a real
// network shows.

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace velkor::test {

class AprsIsServer : public QObject {
 public:
  // EchoLogin: refuses the login by quoting it whole, passcode included, as some servers do.
  enum class Fault { None, CloseAtAccept, CloseAfterLogin, HalfLineThenClose, Flood, InvalidUtf8, Stall, EchoLogin };

  explicit AprsIsServer(Fault fault = Fault::None) : fault_(fault) {
    server_.listen(QHostAddress::LocalHost);
    port_ = server_.serverPort();
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = server_.nextPendingConnection()) accept(s);
    });
  }

  // The published APRS-IS passcode of a callsign (the part before any SSID).
  static int passcodeFor(QByteArray call) {
    call = call.toUpper();
    if (const int dash = call.indexOf('-'); dash >= 0) call.truncate(dash);
    int hash = 0x73e2;
    for (int i = 0; i < call.size(); i += 2) {
      hash ^= static_cast<unsigned char>(call[i]) << 8;
      if (i + 1 < call.size()) hash ^= static_cast<unsigned char>(call[i + 1]);
    }
    return hash & 0x7fff;
  }

  quint16 port() const { return port_; }
  int connections() const { return connections_; }
  // Every line received from clients, in order, without CR LF.
  const QList<QByteArray>& received() const { return received_; }
  QTcpSocket* client() const { return clients_.isEmpty() ? nullptr : clients_.last().data(); }

  void setFault(Fault f) { fault_ = f; }
  // Sends raw bytes to the newest client.
  void sendRaw(const QByteArray& bytes) {
    if (QTcpSocket* s = client()) s->write(bytes);
  }
  void sendLines(const QList<QByteArray>& lines) {
    for (const QByteArray& l : lines) sendRaw(l + "\r\n");
  }
  void keepAlive() { sendLines({"# aprsc 2.1.14 14 Dec 2026 19:30:00 GMT T2TEST 127.0.0.1:14580"}); }
  void dropClients() {
    for (const auto& s : clients_) {
      if (s) s->disconnectFromHost();
    }
  }
  // Stops listening: new connections are refused.
  void refuse() { server_.close(); }

 private:
  void accept(QTcpSocket* s) {
    ++connections_;
    clients_.append(s);
    switch (fault_) {
      case Fault::CloseAtAccept: s->disconnectFromHost(); return;
      case Fault::Stall: return;
      case Fault::HalfLineThenClose:
        s->write("# aprsc 2.1.14\r\nN0CALL>APRS:!4903.50N/07201.75W-Te");
        s->disconnectFromHost();
        return;
      case Fault::Flood:
        s->write(QByteArray(70000, 'x'));
        s->write("\r\nDL1AB>APRS,TCPIP*:!4903.50N/07201.75W-after flood\r\n");
        return;
      case Fault::InvalidUtf8:
        s->write("DL1XX>APRS,TCPIP*:!4903.50N/07201.75W-bad \xff\xfe\r\n");
        s->write("DL1AB>APRS,TCPIP*:!4903.50N/07201.75W-good\r\n");
        return;
      default: break;
    }
    s->write("# aprsc 2.1.14-g5e22b37\r\n");
    QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] {
      while (s->canReadLine()) {
        QByteArray line = s->readLine();
        while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
        received_.append(line);
        if (line.startsWith("user ")) loginAnswer(s, line);
      }
    });
  }

  void loginAnswer(QTcpSocket* s, const QByteArray& line) {
    if (fault_ == Fault::CloseAfterLogin) {
      s->disconnectFromHost();
      return;
    }
    if (fault_ == Fault::EchoLogin) {
      s->write("# Invalid login: " + line + "\r\n");
      return;
    }
    const QList<QByteArray> f = line.split(' ');
    const QByteArray call = f.value(1);
    const bool verified = f.value(2) == "pass" && f.value(3) == QByteArray::number(passcodeFor(call));
    s->write("# logresp " + call + (verified ? " verified" : " unverified") + ", server T2TEST\r\n");
  }

  Fault fault_;
  QTcpServer server_;
  quint16 port_ = 0;
  int connections_ = 0;
  QList<QPointer<QTcpSocket>> clients_;
  QList<QByteArray> received_;
};

}  // namespace velkor::test
