#pragma once
// A language-model provider on 127.0.0.1 for the assistant's tests: an HTTP/1.1 server that
// records every request (method, path, headers, body) and answers from a script: a status,
// headers, and a body written in pieces with a pause between them, chunked or plain, then
// ended normally, left hanging (a stall), cut off (a reset), closed before the body is
// whole (a plain body shorter than its Content-Length, a chunked one without its last
// chunk) or with broken chunked framing (a chunk-size line that is not hexadecimal,
// RFC 9112 section 7.1).

#include <deque>
#include <functional>
#include <memory>

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "core/ai/ai_transport.h"

namespace velkor::test {

struct RecordedRequest {
  QByteArray method;
  QByteArray target;                      // path and query
  QHash<QByteArray, QByteArray> headers;  // lower-case names
  QByteArray body;
};

struct ScriptedReply {
  enum class End { Close, Stall, Reset, CloseEarly, BadChunk };
  QByteArray status = "200 OK";
  QList<QByteArray> headers = {"Content-Type: text/event-stream"};
  QList<QByteArray> pieces;
  int gapMs = 10;
  bool chunked = true;
  End end = End::Close;
};

class ProviderServer : public QObject {
 public:
  using Handler = std::function<ScriptedReply(const RecordedRequest&)>;

  explicit ProviderServer(QHostAddress address = QHostAddress::LocalHost) {
    server_.listen(address);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = server_.nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
      }
    });
  }

  // Replies in order; when the queue is empty, the handler answers (404 without one).
  void enqueue(ScriptedReply reply) { queue_.push_back(std::move(reply)); }
  void setHandler(Handler handler) { handler_ = std::move(handler); }

  QString baseUrl() const {
    return QStringLiteral("http://%1:%2").arg(server_.serverAddress().toString()).arg(server_.serverPort());
  }
  QList<RecordedRequest> requests;

  // Cuts `text` into pieces of `size` bytes (UTF-8 characters may be split).
  static QList<QByteArray> cut(const QByteArray& text, int size) {
    QList<QByteArray> out;
    for (qsizetype i = 0; i < text.size(); i += size) out.append(text.mid(i, size));
    return out;
  }
  static QByteArray fixture(const QString& name) {
    QFile f(QStringLiteral(VELKOR_FIXTURES_DIR "/ai/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

 private:
  void read(QTcpSocket* s) {
    QByteArray& buffer = buffers_[s];
    buffer += s->readAll();
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) return;
    RecordedRequest request;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const qsizetype colon = lines[i].indexOf(':');
      if (colon < 0) continue;
      const QByteArray name = lines[i].left(colon).trimmed().toLower();
      request.headers.insert(name, lines[i].mid(colon + 1).trimmed());
      if (name == "content-length") length = lines[i].mid(colon + 1).trimmed().toLongLong();
    }
    if (buffer.size() < headEnd + 4 + length) return;
    request.body = buffer.mid(headEnd + 4, length);
    buffers_.remove(s);
    requests.append(request);
    ScriptedReply reply;
    if (!queue_.empty()) {
      reply = std::move(queue_.front());
      queue_.pop_front();
    } else if (handler_) {
      reply = handler_(request);
    } else {
      reply.status = "404 Not Found";
      reply.chunked = false;
    }
    respond(s, std::make_shared<ScriptedReply>(std::move(reply)));
  }

  void respond(QTcpSocket* s, std::shared_ptr<ScriptedReply> reply) {
    QByteArray head = "HTTP/1.1 " + reply->status + "\r\n";
    for (const QByteArray& h : reply->headers) head += h + "\r\n";
    if (reply->chunked) {
      head += "Transfer-Encoding: chunked\r\n";
    } else if (reply->end == ScriptedReply::End::Close || reply->end == ScriptedReply::End::CloseEarly) {
      qsizetype total = 0;
      for (const QByteArray& p : reply->pieces) total += p.size();
      // Closing early declares more than is sent.
      if (reply->end == ScriptedReply::End::CloseEarly) total += 64;
      head += "Content-Length: " + QByteArray::number(total) + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    s->write(head);
    s->flush();
    writePiece(QPointer<QTcpSocket>(s), reply, 0);
  }

  void writePiece(QPointer<QTcpSocket> s, std::shared_ptr<ScriptedReply> reply, qsizetype i) {
    if (!s) return;
    if (i < reply->pieces.size()) {
      const QByteArray& p = reply->pieces[i];
      s->write(reply->chunked ? QByteArray::number(p.size(), 16) + "\r\n" + p + "\r\n" : p);
      s->flush();
      QTimer::singleShot(reply->gapMs, this, [this, s, reply, i] { writePiece(s, reply, i + 1); });
      return;
    }
    switch (reply->end) {
      case ScriptedReply::End::Close:
        if (reply->chunked) s->write("0\r\n\r\n");
        s->disconnectFromHost();
        break;
      case ScriptedReply::End::Stall: stalled_.append(s); break;
      case ScriptedReply::End::Reset: s->abort(); break;
      case ScriptedReply::End::CloseEarly: s->disconnectFromHost(); break;
      case ScriptedReply::End::BadChunk:
        s->write("zz\r\ndata: {}\n\n\r\n0\r\n\r\n");
        s->disconnectFromHost();
        break;
    }
  }

  QTcpServer server_;
  QHash<QTcpSocket*, QByteArray> buffers_;
  std::deque<ScriptedReply> queue_;
  Handler handler_;
  QList<QPointer<QTcpSocket>> stalled_;
};

// Everything one response told its listener, in order: "chunk:<text>", "completed",
// "failed:<KIND>:<message>".
class RecordingStreamListener : public velkor::ai::AiStreamListener {
 public:
  QStringList events;
  QString text() const {
    QString all;
    for (const QString& e : events) {
      if (e.startsWith("chunk:")) all += e.mid(6);
    }
    return all;
  }
  int ends() const {
    int n = 0;
    for (const QString& e : events) n += e == "completed" || e.startsWith("failed:");
    return n;
  }
  void onChunk(const std::string& text) override { events << "chunk:" + QString::fromStdString(text); }
  void onCompleted() override { events << "completed"; }
  void onFailed(const velkor::ai::AiError& error) override {
    const std::string_view kind = velkor::ai::enumName(error.kind);
    events << "failed:" + QString::fromUtf8(kind.data(), qsizetype(kind.size())) + ":" +
                  QString::fromStdString(error.message);
  }
};

}  // namespace velkor::test
