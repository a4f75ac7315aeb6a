#pragma once
// What the FT8 screen does, behind its controls. Every transmission's signal starts 0.5 s
// after a 15-second boundary of the wall clock and ends with its slot, whatever the sound
// device still reports; every reception runs boundary to boundary.
// - Receive: the next whole slot is recorded and decoded off the GUI thread; the decode is
//   listed in the decode log, hashed calls named from the table of calls heard and sent.
//   While automatic reply or automatic CQ is on, every slot we do not transmit in is received.
// - Slot parity: a message to a station heard before goes in the parity opposite to that
//   station's (a late press still goes in the current slot up to TX_LATE_LIMIT_MS); anything
//   else in the next slot, or the current one up to 0.5 s in.
// - Automatic reply: decodes go to the sequencer; its reply goes out in the slot after the
//   partner's (two slots later when the decode came too late for that slot); a slot of the
//   partner's parity without their answer repeats our last message; a finished QSO is logged
//   at once, with the partner's locator when one was heard.
// - Automatic CQ: every other slot while no QSO runs, always in the parity it started in.
// A queued transmission is dropped on stop, on switching automatic reply off and on leaving
// the screen, so nothing keys the transmitter after the screen is gone. GUI thread only.

#include <memory>
#include <optional>

#include <QHash>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "app/ft8/ft8_audio.h"
#include "app/ft8/ft8_sequencer.h"
#include "app/ft8/slot_clock.h"
#include "core/data/ft8/call_table.h"
#include "core/facade/ft8_bridge.h"

namespace velkor::app {

class Ft8LogStore;
class Ft8Store;

class Ft8MainModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY messageChanged)
  Q_PROPERTY(bool autoReply READ autoReply WRITE setAutoReply NOTIFY autoReplyChanged)
  Q_PROPERTY(bool autoCq READ autoCq WRITE setAutoCq NOTIFY autoCqChanged)
  Q_PROPERTY(QString status READ status NOTIFY statusChanged)
  Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY transmitStateChanged)
  Q_PROPERTY(bool transmitPending READ transmitPending NOTIFY transmitStateChanged)
  Q_PROPERTY(bool isRecording READ isRecording NOTIFY receiveStateChanged)
  Q_PROPERTY(bool receivePending READ receivePending NOTIFY receiveStateChanged)

 public:
  // How late after its slot's start a transmission may still begin; later ones wait for
  // the next slot of the same parity.
  static constexpr qint64 TX_LATE_LIMIT_MS = 1500;

  // The shared stores, the system's audio devices and clock (the screen's own model).
  explicit Ft8MainModel(QObject* parent = nullptr);
  Ft8MainModel(Ft8Store& store, Ft8LogStore& log, std::unique_ptr<Ft8Audio> audio, std::unique_ptr<SlotClock> clock,
               QObject* parent = nullptr);
  ~Ft8MainModel() override;

  QString message() const { return message_; }
  void setMessage(const QString& v);
  bool autoReply() const { return autoReply_; }
  void setAutoReply(bool on);
  bool autoCq() const { return autoCq_; }
  void setAutoCq(bool on);
  QString status() const { return status_; }
  bool isPlaying() const { return audio_->isPlaying(); }
  bool transmitPending() const { return pendingTx_.has_value(); }
  bool isRecording() const { return audio_->isRecording(); }
  bool receivePending() const { return oneShotRx_; }
  Ft8Sequencer& sequencer() { return sequencer_; }

  // "CQ <callsign> <grid>" into the message field (nothing without a callsign).
  Q_INVOKABLE void generateCq();
  // Stops a running or queued transmission; otherwise queues the message for the next slot.
  Q_INVOKABLE void transmitPressed();
  // Records and decodes the next whole slot.
  Q_INVOKABLE void receivePressed();
  // A QSO log entry from a decoded text, for the log form.
  Q_INVOKABLE QVariantMap makeQso(const QString& text) const;
  // The screen is shown again / is gone (popped or covered).
  Q_INVOKABLE void appear();
  Q_INVOKABLE void leave();

  // Queues `text` (upper case, single spaces) for its slot (see slot parity above).
  void transmit(const QString& text);
  // The locator last heard from `call`, or empty.
  QString heardGrid(const QString& call) const { return heardGrid_.value(call); }

 signals:
  void messageChanged();
  void autoReplyChanged();
  void autoCqChanged();
  void statusChanged();
  void transmitStateChanged();
  void receiveStateChanged();
  // A receive slot was decoded (or found empty) and handled.
  void slotHandled();

 private:
  enum class Origin { Manual, Reply, Cq };
  struct PendingTx {
    QString text;
    QByteArray pcm;
    qint64 slot = 0;
    Origin origin = Origin::Manual;
    quint64 timer = 0;
  };

  void setStatus(const QString& s);
  void armBoundary();
  void onBoundary(qint64 slot);
  void startReceive(qint64 slot);
  void onRecorded(qint64 slot, const Ft8Audio::Recording& recording);
  void onDecoded(qint64 slot, const std::optional<facade::Ft8DecodedMessage>& decoded);
  bool queueTransmit(const QString& text, qint64 slot, Origin origin);
  void startPendingTransmit();
  void cancelPendingTransmit();
  void cancelPendingFrom(Origin origin);
  bool running() const { return autoReply_ || autoCq_; }
  QString cqText() const;
  // Learns the calls, the slot parity and the locator of a decode heard in `slot`; the text
  // with its hashed calls named.
  QString hear(const std::string& message, qint64 slot);
  static int parityOf(qint64 slot) { return static_cast<int>(((slot % 2) + 2) % 2); }

  Ft8Store& store_;
  Ft8LogStore& log_;
  std::unique_ptr<Ft8Audio> audio_;
  std::unique_ptr<SlotClock> clock_;
  Ft8Sequencer sequencer_;
  QString message_;
  bool autoReply_ = false;
  bool autoCq_ = false;
  QString status_ = QStringLiteral("空闲");
  std::optional<PendingTx> pendingTx_;
  quint64 boundaryTimer_ = 0;
  bool active_ = true;
  bool oneShotRx_ = false;
  qint64 recordingSlot_ = 0;
  std::optional<int> cqParity_;        // of automatic CQ, chosen by its first call
  data::ft8::Ft8CallTable calls_;      // heard and sent, to name hashed calls
  QHash<QString, qint64> heardSlot_;   // call -> last slot it was heard in
  QHash<QString, QString> heardGrid_;  // call -> last locator it sent
  quint64 decodeGeneration_ = 0;       // results of older generations are dropped
};

}  // namespace velkor::app
