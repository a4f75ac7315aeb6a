#pragma once
// Answers FT8 calls automatically with the standard exchange, one QSO at a time:
//   they call us (grid or nothing)  → we send their report        (reportSent)
//   they send a report              → we send R + their report     (rr73Sent)
//   they send R + report            → we send RR73; QSO complete
//   they send RR73 / RRR            → we send 73;   QSO complete
//   they send 73 after our R+report → QSO complete, no reply
// Only messages addressed to us ("US THEM …", our call also as "<US>" or its hash "<H12:n>")
// count, and once a QSO runs only those from its partner; a sender in brackets is one whose
// hash the caller resolved ("<PJ4/K1ABC>"). Our own transmissions, unresolved hashes,
// malformed calls and plain acknowledgements never start a QSO. A slot without the partner's answer repeats our last
// message, at most MAX_REPEATS times; then the QSO is given up. Reports are measured SNRs clamped to the protocol's
// range. GUI thread only; no I/O.

#include <optional>

#include <QObject>
#include <QString>

namespace velkor::app {

class Ft8Sequencer : public QObject {
  Q_OBJECT
  Q_PROPERTY(Stage stage READ stage NOTIFY stageChanged)
  Q_PROPERTY(QString target READ target NOTIFY stageChanged)

 public:
  enum class Stage { Idle, ReportSent, Rr73Sent, Completed };
  Q_ENUM(Stage)
  static constexpr int MAX_REPEATS = 3;

  struct CompletedQso {
    QString target;
    QString reportSent;
    QString reportReceived;  // empty when none was heard
    QString lastText;        // the decoded message that completed it
  };

  explicit Ft8Sequencer(QObject* parent = nullptr);

  Stage stage() const { return stage_; }
  QString target() const { return target_; }

  // One decoded message heard at `snrDb`; the reply to send in our next slot, if any.
  std::optional<QString> handle(const QString& message, const QString& myCallsign, int snrDb);
  // A receive slot ended without an answer from the partner: the message to repeat, or
  // nothing (no QSO running, or it was given up and the stage is idle again).
  std::optional<QString> noAnswer();
  // The QSO that reached `Completed`; resets to idle. Nothing unless completed.
  std::optional<CompletedQso> takeCompleted();
  // Drops the running QSO (auto reply switched off, screen closed).
  void reset();

  // A 4-character Maidenhead locator ("OM44"; "RR73" is an acknowledgement, not a place).
  static bool isLocator(const QString& word);
  // The station that sent a message: the call of "CQ [DX|POTA|123] CALL …" or the second word
  // of "TO FROM …", without the brackets of a resolved hash; empty for an unresolved hash.
  static QString senderOf(const QString& message);
  // The addressee of "TO FROM …" the same way; empty for a CQ.
  static QString addresseeOf(const QString& message);
  // "-05", "+12": an SNR clamped to the protocol's report range.
  static QString reportText(int snrDb);

 signals:
  void stageChanged();

 private:
  std::optional<QString> send(const QString& text, Stage next);

  Stage stage_ = Stage::Idle;
  QString target_;
  QString reportSent_;
  QString reportReceived_;
  QString lastSent_;
  QString lastText_;
  QString lastPartner_;  // of the last completed QSO, to answer a repeated R+report
  int repeats_ = 0;
};

}  // namespace velkor::app
