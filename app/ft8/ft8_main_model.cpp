/*
 * Runs the FT8 screen's slot cycle. A SlotClock timer fires at every slot boundary, and
 * onBoundary() ends stale recordings and playback. It then lets a queued transmission or an auto
 * CQ take the slot, or starts a recording. Each recording is decoded on a worker thread, listed in
 * the log and, with auto-reply on, fed to the sequencer, whose reply is queued for a later slot.
 * At most one transmission waits at a time, with its own clock timer, and every path goes through
 * queueTransmit(). active_ gates the boundary work, and leave() invalidates decodes in flight
 * through decodeGeneration_.
 */
#include "app/ft8/ft8_main_model.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>

#include "app/ft8/ft8_log_store.h"
#include "app/ft8/ft8_store.h"
#include "app/qso/qso_store.h"
#include "core/facade/ft8_bridge.h"

namespace velkor::app {

namespace {

// The signal of a transmit slot without its lead-in: playback starts 0.5 s after the boundary,
// and so do the tones, as the protocol has them.
QByteArray encode(const QString& text) {
  using facade::Ft8Bridge;
  const std::vector<std::uint8_t> pcm = Ft8Bridge::encodeToPcm(text.toStdString(), {}, {});
  // An empty encoding means the text could not be packed; queueTransmit reports it.
  if (pcm.empty()) return {};
  // The offsets are twice the sample counts because the PCM is 16-bit.
  return QByteArray(reinterpret_cast<const char*>(pcm.data()) + 2 * Ft8Bridge::SIGNAL_START_SAMPLE,
                    static_cast<qsizetype>(2 * Ft8Bridge::SIGNAL_SAMPLES));
}

// Bounds the per-call tables of a long session.
constexpr qsizetype MAX_HEARD_CALLS = 1000;

}  // namespace

Ft8MainModel::Ft8MainModel(QObject* parent)
    : Ft8MainModel(Ft8Store::shared(), Ft8LogStore::shared(), std::make_unique<Ft8Audio>(), createSystemSlotClock(),
                   parent) {}

Ft8MainModel::Ft8MainModel(Ft8Store& store, Ft8LogStore& log, std::unique_ptr<Ft8Audio> audio,
                           std::unique_ptr<SlotClock> clock, QObject* parent)
    : QObject(parent), store_(store), log_(log), audio_(std::move(audio)), clock_(std::move(clock)) {
  // Audio state changes are forwarded as the model's own signals, so bindings re-read the transmit
  // and receive state.
  connect(audio_.get(), &Ft8Audio::isPlayingChanged, this, &Ft8MainModel::transmitStateChanged);
  connect(audio_.get(), &Ft8Audio::isRecordingChanged, this, &Ft8MainModel::receiveStateChanged);
  // The boundary chain runs from construction; onBoundary returns at once while active_ is false.
  armBoundary();
}

// leave() cancels the timers, audio and pending work before the members go away.
Ft8MainModel::~Ft8MainModel() { leave(); }

void Ft8MainModel::setStatus(const QString& s) {
  if (s == status_) return;
  status_ = s;
  emit statusChanged();
}

void Ft8MainModel::setMessage(const QString& v) {
  if (v == message_) return;
  message_ = v;
  emit messageChanged();
}

QString Ft8MainModel::cqText() const {
  // With an empty grid, trimmed() drops the trailing space and leaves just CQ and the callsign.
  return (QStringLiteral("CQ ") + store_.normalizedCallsign() + u' ' + store_.normalizedGrid()).trimmed();
}

void Ft8MainModel::generateCq() {
  if (store_.normalizedCallsign().isEmpty()) return;
  setMessage(cqText());
}

void Ft8MainModel::setAutoReply(bool on) {
  if (on == autoReply_) return;
  autoReply_ = on;
  emit autoReplyChanged();
  if (!on) {
    // A reply queued by the sequence must not go out once the operator said stop.
    cancelPendingFrom(Origin::Reply);
    // Resetting the sequencer abandons any exchange in progress.
    sequencer_.reset();
  }
}

void Ft8MainModel::setAutoCq(bool on) {
  if (on == autoCq_) return;
  if (on && store_.normalizedCallsign().isEmpty()) {
    // Signalling without changing autoCq_ makes a bound switch re-read false.
    emit autoCqChanged();  // the switch springs back
    setStatus(QStringLiteral("自动 CQ 需要先填呼号"));
    return;
  }
  autoCq_ = on;
  emit autoCqChanged();
  if (on) {
    // The first CQ queued after enabling chooses the parity anew.
    cqParity_.reset();
    setStatus(QStringLiteral("自动 CQ 已开启"));
  } else {
    cancelPendingFrom(Origin::Cq);
    setStatus(QStringLiteral("自动 CQ 已关闭"));
  }
}

void Ft8MainModel::armBoundary() {
  // Cancels an earlier timer, so a call from appear() never leaves two chains running.
  if (boundaryTimer_) clock_->cancel(boundaryTimer_);
  // The first boundary strictly after now.
  const qint64 next = SlotClock::slotIndex(clock_->nowMs()) + 1;
  boundaryTimer_ = clock_->callAt(SlotClock::slotStartMs(next), [this, next] {
    // Cleared before onBoundary runs, so nothing cancels the timer that has already fired;
    // armBoundary then schedules the next one.
    boundaryTimer_ = 0;
    onBoundary(next);
    armBoundary();
  });
}

void Ft8MainModel::onBoundary(qint64 slot) {
  if (!active_) return;
  // A recording of the last slot that is still short by the device's latency ends here.
  if (audio_->isRecording() && recordingSlot_ < slot) audio_->finishNow();
  // A transmission ends with its slot: a sound device reports the end of its buffer late,
  // and the partner's answer starts now.
  if (audio_->isPlaying()) audio_->stopPlayback();
  // The pending transmission's own timer starts it TX_DELAY_MS after this boundary, so this slot
  // neither records nor sends a CQ.
  if (pendingTx_ && pendingTx_->slot == slot) return;  // we transmit in this one
  // An auto CQ goes out only while no exchange runs and nothing is queued. Once its parity is set,
  // it goes only into slots of that parity, that is every other slot.
  if (autoCq_ && sequencer_.stage() == Ft8Sequencer::Stage::Idle && !pendingTx_ &&
      (!cqParity_ || parityOf(slot) == *cqParity_)) {
    if (queueTransmit(cqText(), slot, Origin::Cq)) {
      cqParity_ = parityOf(slot);
      return;
    }
  }
  // Otherwise this slot is recorded when running() holds or a one-shot receive is waiting.
  if (running() || oneShotRx_) startReceive(slot);
}

void Ft8MainModel::startReceive(qint64 slot) {
  if (audio_->isRecording()) return;
  // A one-shot request is used up by the slot it starts in.
  oneShotRx_ = false;
  recordingSlot_ = slot;
  log_.setDecoding(true);
  setStatus(QStringLiteral("正在接收 15 秒…"));
  // The slot index is captured, so the decode is credited to the slot it was heard in.
  audio_->record(SlotClock::SLOT_MS / 1000.0, [this, slot](const Ft8Audio::Recording& r) { onRecorded(slot, r); });
  emit receiveStateChanged();
}

void Ft8MainModel::receivePressed() {
  if (audio_->isRecording() || oneShotRx_) return;
  // Said now, not when the next slot begins and the recording fails.
  const QString missing = audio_->inputUnavailable();
  if (!missing.isEmpty()) {
    setStatus(QStringLiteral("接收失败：") + missing);
    return;
  }
  // Only marks the request; the next boundary starts the recording.
  oneShotRx_ = true;
  log_.setDecoding(true);
  setStatus(QStringLiteral("正在接收 15 秒…"));
  emit receiveStateChanged();
}

void Ft8MainModel::onRecorded(qint64 slot, const Ft8Audio::Recording& recording) {
  if (!recording.error.isEmpty()) {
    // The decoding flag stays on only if another one-shot receive is already waiting.
    log_.setDecoding(oneShotRx_);
    setStatus(QStringLiteral("接收失败：") + recording.error);
    emit slotHandled();
    return;
  }
  // A decode that finishes after leave() finds a newer generation and is dropped.
  const quint64 generation = decodeGeneration_;
  // Parented to this, so it dies with the model; deleteLater frees it after each decode.
  auto* watcher = new QFutureWatcher<std::optional<facade::Ft8DecodedMessage>>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, slot] {
    watcher->deleteLater();
    if (generation != decodeGeneration_) return;
    onDecoded(slot, watcher->result());
  });
  // The lambda captures the Recording by value, so conversion and decoding run on the thread pool
  // on its own copy.
  watcher->setFuture(QtConcurrent::run([recording] {
    const QByteArray pcm = Ft8Audio::toCodecPcm(recording);
    return facade::Ft8Bridge::decodePcm(
        std::span(reinterpret_cast<const std::uint8_t*>(pcm.constData()), static_cast<std::size_t>(pcm.size())));
  }));
}

void Ft8MainModel::onDecoded(qint64 slot, const std::optional<facade::Ft8DecodedMessage>& decoded) {
  log_.setDecoding(audio_->isRecording() || oneShotRx_);
  // Saved to tell whether this decode moved the exchange on.
  const Ft8Sequencer::Stage before = sequencer_.stage();
  std::optional<QString> reply;
  if (!decoded) {
    setStatus(QStringLiteral("本时隙没有解出消息"));
  } else {
    facade::Ft8DecodedMessage named = *decoded;
    // The resolved text is what gets logged and sequenced; hear() also notes the sender's slot and
    // locator.
    const QString text = hear(decoded->message, slot);
    named.message = text.toStdString();
    log_.record(named);
    setStatus(QStringLiteral("解码成功：") + text);
    if (autoReply_) reply = sequencer_.handle(text, store_.callsign(), decoded->snr);
  }
  // Only a slot of the partner's parity can hold their answer.
  const auto partnerSlot = heardSlot_.constFind(sequencer_.target());
  const bool partnersSlot = partnerSlot != heardSlot_.constEnd() && parityOf(*partnerSlot) == parityOf(slot);
  // With no reply, no stage change, an exchange underway and a slot of the partner's parity, their
  // answer did not come. This is skipped when our own transmission already waits for a later slot.
  if (autoReply_ && !reply && sequencer_.stage() == before && before != Ft8Sequencer::Stage::Idle && partnersSlot &&
      !(pendingTx_ && pendingTx_->slot > slot)) {
    const QString partner = sequencer_.target();
    reply = sequencer_.noAnswer();
    if (!reply) setStatus(partner + QStringLiteral(" 没有应答，已放弃本次通联"));
  }
  // The finished exchange is stored with the last locator heard from its partner.
  if (const auto done = sequencer_.takeCompleted()) {
    const QString error = store_.recordAutoQso(
        {done->target, done->lastText, done->reportSent, done->reportReceived, heardGrid(done->target)});
    setStatus(error.isEmpty() ? QStringLiteral("自动通联完成，已记入日志：") + done->target
                              : QStringLiteral("自动通联完成，但") + error);
  }
  if (reply) {
    // The slot after the partner's; when the decode came too late for it, the next of
    // the same parity.
    qint64 txSlot = slot + 1;
    // If the decode of slot 10 arrives after slot 11's start plus TX_LATE_LIMIT_MS, the reply goes
    // to slot 13, the same parity as 11.
    if (clock_->nowMs() > SlotClock::slotStartMs(txSlot) + TX_LATE_LIMIT_MS) txSlot += 2;
    if (queueTransmit(*reply, txSlot, Origin::Reply)) setStatus(QStringLiteral("自动应答已排队：") + *reply);
  }
  // Emitted on every path of a handled slot; onRecorded's error path emits it too.
  emit slotHandled();
}

QString Ft8MainModel::hear(const std::string& message, qint64 slot) {
  // Our own call is remembered first, so it resolves in every message.
  calls_.remember(store_.normalizedCallsign().toStdString());
  calls_.learnFrom(message);
  const QString text = QString::fromStdString(calls_.resolve(message));
  const QString sender = Ft8Sequencer::senderOf(text);
  if (sender.isEmpty()) return text;
  // The table is emptied whole when it reaches MAX_HEARD_CALLS entries.
  if (heardSlot_.size() >= MAX_HEARD_CALLS) heardSlot_.clear();
  heardSlot_[sender] = slot;
  const QString last = text.section(u' ', -1);
  // The last word counts as the sender's locator only when it passes isLocator.
  if (Ft8Sequencer::isLocator(last)) {
    if (heardGrid_.size() >= MAX_HEARD_CALLS) heardGrid_.clear();
    heardGrid_[sender] = last;
  }
  return text;
}

void Ft8MainModel::transmit(const QString& text) {
  const QString clean = text.simplified().toUpper();
  const qint64 now = clock_->nowMs();
  qint64 slot = SlotClock::slotIndex(now);
  const auto heard = heardSlot_.constFind(Ft8Sequencer::addresseeOf(clean));
  if (heard != heardSlot_.constEnd()) {
    // Opposite to the station addressed, even when that means starting late or waiting a slot.
    if (parityOf(slot) == parityOf(*heard) || now > SlotClock::slotStartMs(slot) + TX_LATE_LIMIT_MS) ++slot;
    if (parityOf(slot) == parityOf(*heard)) ++slot;
  } else if (now > SlotClock::slotStartMs(slot) + SlotClock::TX_DELAY_MS) {
    // For an unheard or unaddressed message, the current slot is used only while still within
    // TX_DELAY_MS of its start.
    ++slot;
  }
  // The waiting status is shown only when the start lies ahead; otherwise startPendingTransmit
  // sets the status.
  if (queueTransmit(clean, slot, Origin::Manual) && SlotClock::slotStartMs(slot) + SlotClock::TX_DELAY_MS > now)
    setStatus(QStringLiteral("等待时隙发射：") + clean);
}

bool Ft8MainModel::queueTransmit(const QString& text, qint64 slot, Origin origin) {
  const QByteArray pcm = encode(text);
  if (pcm.isEmpty()) {
    setStatus(QStringLiteral("消息无法打包（检查呼号/网格格式）"));
    return false;
  }
  // Replaces any earlier pending transmission: only one waits at a time.
  cancelPendingTransmit();
  calls_.learnFrom(text.toStdString());
  // The receiver and the transmitter share the radio: no recording into our own slot.
  if (audio_->isRecording() && recordingSlot_ >= slot) {
    audio_->cancelRecording();
    log_.setDecoding(false);
  }
  const qint64 at = SlotClock::slotStartMs(slot) + SlotClock::TX_DELAY_MS;
  pendingTx_ = PendingTx{text, pcm, slot, origin, 0};
  // Zeroing the timer id first means no later cancel targets a timer that has already fired.
  pendingTx_->timer = clock_->callAt(at, [this] {
    if (pendingTx_) pendingTx_->timer = 0;
    startPendingTransmit();
  });
  emit transmitStateChanged();
  return true;
}

void Ft8MainModel::startPendingTransmit() {
  // A timer that fires while inactive sends nothing.
  if (!pendingTx_ || !active_) return;
  // Taken out before play(), so no transmission is pending while the audio runs.
  const PendingTx tx = std::move(*pendingTx_);
  pendingTx_.reset();
  if (audio_->isRecording()) {
    audio_->cancelRecording();
    log_.setDecoding(oneShotRx_);
  }
  QString error;
  const bool started = audio_->play(
      tx.pcm,
      [this](const QString& failure) {
        // Runs later, when playback ends; an empty failure means a normal end.
        if (!failure.isEmpty()) setStatus(QStringLiteral("发射中断：") + failure);
        emit transmitStateChanged();
      },
      &error);
  setStatus(started ? QStringLiteral("正在发射：") + tx.text : QStringLiteral("发射失败：") + error);
  emit transmitStateChanged();
}

void Ft8MainModel::cancelPendingTransmit() {
  if (!pendingTx_) return;
  if (pendingTx_->timer) clock_->cancel(pendingTx_->timer);
  pendingTx_.reset();
  emit transmitStateChanged();
}

void Ft8MainModel::cancelPendingFrom(Origin origin) {
  if (pendingTx_ && pendingTx_->origin == origin) cancelPendingTransmit();
}

void Ft8MainModel::transmitPressed() {
  // The same button also stops: it drops the queued and the sounding transmission and abandons the
  // auto exchange.
  if (audio_->isPlaying() || pendingTx_) {
    cancelPendingTransmit();
    audio_->stopPlayback();
    sequencer_.reset();
    setStatus(QStringLiteral("已停止"));
    return;
  }
  if (message_.trimmed().isEmpty()) return;
  transmit(message_);
}

QVariantMap Ft8MainModel::makeQso(const QString& text) const {
  const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
  const QString me = store_.normalizedCallsign();
  QsoEntry e;
  // The other station of a standard message: its sender, or its addressee when we sent it.
  const QString sender = Ft8Sequencer::senderOf(text);
  const QString addressee = Ft8Sequencer::addresseeOf(text);
  // The other station is the sender unless that is us, otherwise the addressee unless that is also
  // us.
  if (!sender.isEmpty() && sender != me)
    e.callsign = sender;
  else if (addressee != me)
    e.callsign = addressee;
  if (sender.isEmpty() && addressee.isEmpty()) {
    // Free text: its first word that is not ours.
    for (const QString& w : words) {
      if (w != QLatin1String("CQ") && w.toUpper() != me) {
        e.callsign = w;
        break;
      }
    }
  }
  // Their locator from this message when they sent it, else the last one heard from them.
  const QString last = words.isEmpty() ? QString() : words.back().toUpper();
  // The message's locator is used only when the chosen callsign is its sender; otherwise the last
  // one heard from that call is used.
  e.grid = Ft8Sequencer::isLocator(last) && e.callsign == sender ? last : heardGrid(e.callsign);
  // Both reports get the text -99, and the entry is marked incomplete below.
  e.reportSent = e.reportReceived = QStringLiteral("-99");
  e.bandName = store_.band();
  e.freqHz = Ft8Store::freqOf(store_.band());
  e.mode = QStringLiteral("FT8");
  e.qsoTimeMs = QDateTime::currentMSecsSinceEpoch();
  e.isComplete = false;
  e.operatorCallsign = store_.callsign();
  e.myGrid = store_.grid();
  e.comment = text;
  return QsoStore::toMap(e);
}

void Ft8MainModel::appear() {
  // Re-entry while active does nothing, so the boundary chain is not re-armed.
  if (active_) return;
  active_ = true;
  armBoundary();
}

void Ft8MainModel::leave() {
  active_ = false;
  // Turning auto CQ off also cancels a queued CQ and sets its status text.
  setAutoCq(false);
  if (boundaryTimer_) clock_->cancel(boundaryTimer_);
  boundaryTimer_ = 0;
  cancelPendingTransmit();
  audio_->stopPlayback();
  audio_->cancelRecording();
  // Every decode still running sees a newer generation and discards its result.
  ++decodeGeneration_;
  oneShotRx_ = false;
  sequencer_.reset();
  log_.setDecoding(false);
  emit receiveStateChanged();
}

}  // namespace velkor::app
