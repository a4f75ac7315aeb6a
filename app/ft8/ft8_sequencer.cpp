#include "app/ft8/ft8_sequencer.h"

#include <algorithm>

#include <QStringList>

#include "core/data/ft8/call_table.h"
#include "core/data/ft8/ft8_protocol.h"

namespace velkor::app {

namespace {

enum class Payload { Call, Grid, Report, RogerReport, Roger, Bye, Other };

bool isLetter(QChar c) { return c >= u'A' && c <= u'Z'; }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A callsign as it can appear on the air in plain text: letters, digits and "/", with at
// least one of each of the first two. Hashed calls ("<...>") never qualify.
bool isPlainCall(const QString& w) {
  if (w.size() < 3 || w.size() > 11) return false;
  bool letter = false, digit = false;
  for (QChar c : w) {
    if (isLetter(c))
      letter = true;
    else if (isDigit(c))
      digit = true;
    else if (c != u'/')
      return false;
  }
  return letter && digit;
}

// "+05", "-12": sign and two digits.
std::optional<int> readReport(const QString& w) {
  if (w.size() != 3 || (w[0] != u'+' && w[0] != u'-') || !isDigit(w[1]) || !isDigit(w[2])) return std::nullopt;
  const int v = (w[1].unicode() - '0') * 10 + (w[2].unicode() - '0');
  return w[0] == u'-' ? -v : v;
}

// "DX", "POTA", "123": the direction word between "CQ" and the call.
bool isCqDirection(const QString& w) {
  if (w.size() == 3 && isDigit(w[0]) && isDigit(w[1]) && isDigit(w[2])) return true;
  if (w.isEmpty() || w.size() > 4) return false;
  return std::all_of(w.begin(), w.end(), isLetter);
}

// A call word, "<CALL>" of a resolved hash unwrapped; empty for "<H22:…>", "<...>" and words
// that are no call.
QString callWord(const QString& w) {
  const QString call = w.size() > 2 && w.startsWith(u'<') && w.endsWith(u'>') ? w.mid(1, w.size() - 2) : w;
  return isPlainCall(call) ? call : QString();
}

Payload classify(const QStringList& rest, QString* report) {
  if (rest.isEmpty()) return Payload::Call;
  if (rest.size() > 1) return Payload::Other;
  const QString& w = rest.front();
  if (w == QLatin1String("RR73") || w == QLatin1String("RRR")) return Payload::Roger;
  if (w == QLatin1String("73")) return Payload::Bye;
  if (Ft8Sequencer::isLocator(w)) return Payload::Grid;
  if (readReport(w)) {
    *report = w;
    return Payload::Report;
  }
  if (w.startsWith(u'R') && readReport(w.mid(1))) {
    *report = w.mid(1);
    return Payload::RogerReport;
  }
  return Payload::Other;
}

}  // namespace

Ft8Sequencer::Ft8Sequencer(QObject* parent) : QObject(parent) {}

bool Ft8Sequencer::isLocator(const QString& w) {
  return w.size() == 4 && w[0] >= u'A' && w[0] <= u'R' && w[1] >= u'A' && w[1] <= u'R' && isDigit(w[2]) &&
         isDigit(w[3]) && w != QLatin1String("RR73");
}

QString Ft8Sequencer::senderOf(const QString& message) {
  const QStringList w = message.toUpper().split(u' ', Qt::SkipEmptyParts);
  if (w.size() < 2) return {};
  if (w[0] == QLatin1String("CQ")) return callWord(w.size() > 2 && isCqDirection(w[1]) ? w[2] : w[1]);
  return callWord(w[1]);
}

QString Ft8Sequencer::addresseeOf(const QString& message) {
  const QStringList w = message.toUpper().split(u' ', Qt::SkipEmptyParts);
  if (w.size() < 2 || w[0] == QLatin1String("CQ")) return {};
  return callWord(w[0]);
}

QString Ft8Sequencer::reportText(int snrDb) {
  const int v = std::clamp(snrDb, data::ft8::Ft8Protocol::MIN_REPORT, data::ft8::Ft8Protocol::MAX_REPORT);
  return (v < 0 ? QStringLiteral("-") : QStringLiteral("+")) +
         QStringLiteral("%1").arg(std::abs(v), 2, 10, QChar(u'0'));
}

std::optional<QString> Ft8Sequencer::send(const QString& text, Stage next) {
  lastSent_ = text;
  repeats_ = 0;
  if (stage_ != next) {
    stage_ = next;
    emit stageChanged();
  }
  return text;
}

std::optional<QString> Ft8Sequencer::handle(const QString& message, const QString& myCallsign, int snrDb) {
  const QString me = myCallsign.trimmed().toUpper();
  if (me.isEmpty() || message.size() > 64) return std::nullopt;
  const QStringList words = message.toUpper().split(u' ', Qt::SkipEmptyParts);
  // Standard messages read "TO FROM payload"; anything else is not for us.
  if (words.size() < 2 || words.size() > 3) return std::nullopt;
  // Our call in full, in brackets, or as the hash a compound station sends it by.
  if (!data::ft8::Ft8CallTable::names(words[0].toStdString(), me.toStdString())) return std::nullopt;
  // A sender known only by a hash the table resolved ("<PJ4/K1ABC>") is answered by name.
  const QString from = callWord(words[1]);
  if (from.isEmpty() || from == me) return std::nullopt;
  QString report;
  const Payload payload = classify(words.mid(2), &report);
  const QString head = from + u' ' + me + u' ';

  if (stage_ == Stage::Idle || stage_ == Stage::Completed) {
    switch (payload) {
      case Payload::Call:
      case Payload::Grid:
        target_ = from;
        reportSent_ = reportText(snrDb);
        reportReceived_.clear();
        lastText_ = message;
        return send(head + reportSent_, Stage::ReportSent);
      case Payload::Report:
        target_ = from;
        reportSent_ = reportText(snrDb);
        reportReceived_ = report;
        lastText_ = message;
        return send(head + u'R' + reportSent_, Stage::Rr73Sent);
      case Payload::RogerReport:
        // The last partner did not hear our RR73: say it again, log nothing new.
        if (from == lastPartner_) return head + QStringLiteral("RR73");
        return std::nullopt;
      default: return std::nullopt;  // a lone RR73/73 never starts a QSO
    }
  }

  if (from != target_) return std::nullopt;
  lastText_ = message;
  if (stage_ == Stage::ReportSent) {
    switch (payload) {
      case Payload::RogerReport: reportReceived_ = report; return send(head + QStringLiteral("RR73"), Stage::Completed);
      case Payload::Report: reportReceived_ = report; return send(head + u'R' + reportSent_, Stage::Rr73Sent);
      case Payload::Roger: return send(head + QStringLiteral("73"), Stage::Completed);
      case Payload::Call:
      case Payload::Grid: return send(lastSent_, Stage::ReportSent);  // our report was missed
      default: return std::nullopt;
    }
  }
  // Rr73Sent.
  switch (payload) {
    case Payload::Roger: return send(head + QStringLiteral("73"), Stage::Completed);
    case Payload::Bye: send(QString(), Stage::Completed); return std::nullopt;
    case Payload::Report:
    case Payload::RogerReport: return send(lastSent_, Stage::Rr73Sent);  // our R+report was missed
    default: return std::nullopt;
  }
}

std::optional<QString> Ft8Sequencer::noAnswer() {
  if (stage_ != Stage::ReportSent && stage_ != Stage::Rr73Sent) return std::nullopt;
  if (repeats_ >= MAX_REPEATS) {
    reset();
    return std::nullopt;
  }
  ++repeats_;
  return lastSent_;
}

std::optional<Ft8Sequencer::CompletedQso> Ft8Sequencer::takeCompleted() {
  if (stage_ != Stage::Completed || target_.isEmpty()) return std::nullopt;
  CompletedQso done{target_, reportSent_, reportReceived_, lastText_};
  lastPartner_ = target_;
  reset();
  return done;
}

void Ft8Sequencer::reset() {
  const bool changed = stage_ != Stage::Idle || !target_.isEmpty();
  stage_ = Stage::Idle;
  target_.clear();
  reportSent_.clear();
  reportReceived_.clear();
  lastSent_.clear();
  lastText_.clear();
  repeats_ = 0;
  if (changed) emit stageChanged();
}

}  // namespace velkor::app
