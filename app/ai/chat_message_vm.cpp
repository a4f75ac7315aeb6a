/*
 * Reads the satellite card JSON into a SatelliteCardVM, turns a card into the ready-made texts the
 * card view shows, and names the chat roles. Parsing is lenient. Once the text parses as a JSON
 * object, each member that is missing or of another type falls back to its default instead of
 * failing the card. An array holding even one element of the wrong kind is skipped whole.
 */
#include "app/ai/chat_message_vm.h"

#include <cmath>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantList>

namespace velkor::app {

namespace {

QString stringOr(const QJsonObject& o, const char* key) {
  const QJsonValue v = o.value(QLatin1String(key));
  return v.isString() ? v.toString() : QString();
}

// A JSON number with a whole value that fits 64 bits; 0 otherwise.
qint64 integerOr(const QJsonObject& o, const char* key) {
  const QJsonValue v = o.value(QLatin1String(key));
  if (!v.isDouble()) return 0;
  const double d = v.toDouble();
  // 9.2e18 stays below 2^63 (about 9.223e18), so the cast cannot overflow; NaN, infinities and
  // fractions such as 1.5 all give 0.
  if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) >= 9.2e18) return 0;
  return qint64(d);
}

}  // namespace

std::optional<SatelliteCardVM> SatelliteCardVM::parse(const QString& cardJson) {
  if (cardJson.isEmpty()) return std::nullopt;
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(cardJson.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  const QJsonObject o = doc.object();

  SatelliteCardVM card;
  if (const QJsonValue p = o.value("pass"); p.isObject()) {
    const QJsonObject po = p.toObject();
    Pass pass;
    pass.aos = stringOr(po, "aos");
    pass.los = stringOr(po, "los");
    // A missing or non-boolean in_pass reads as not in pass.
    pass.inPass = po.value("in_pass").toBool(false);
    const QJsonValue el = po.value("max_elevation");
    pass.maxElevation = el.isDouble() ? el.toDouble() : 0;
    card.pass = pass;
  }
  if (const QJsonValue r = o.value("radios"); r.isArray()) {
    const QJsonArray list = r.toArray();
    // One non-object entry drops the whole radio list, not just that entry.
    const bool allObjects = std::all_of(list.begin(), list.end(), [](const QJsonValue& v) { return v.isObject(); });
    if (allObjects) {
      for (const QJsonValue& v : list) {
        const QJsonObject ro = v.toObject();
        card.radios.append(
            {stringOr(ro, "name"), integerOr(ro, "downlink_hz"), integerOr(ro, "uplink_hz"), stringOr(ro, "mode")});
      }
    }
  }
  card.name = stringOr(o, "name");
  card.norad = integerOr(o, "norad");
  if (const QJsonValue m = o.value("modes"); m.isArray()) {
    const QJsonArray list = m.toArray();
    const bool allStrings = std::all_of(list.begin(), list.end(), [](const QJsonValue& v) { return v.isString(); });
    if (allStrings) {
      for (const QJsonValue& v : list) card.modes.append(v.toString());
    }
  }
  card.status = stringOr(o, "amsat_status");
  return card;
}

QString SatelliteCardVM::frequencyText(qint64 hz) {
  // Example: 145800000 Hz gives "145.8000 MHz"; 0 and negative values give the dash.
  if (hz < 1) return QStringLiteral("—");
  return QString::number(double(hz) / 1'000'000.0, 'f', 4) + QStringLiteral(" MHz");
}

QVariantMap SatelliteCardVM::toVariant() const {
  QString passText;
  if (pass) {
    passText = pass->inPass ? QStringLiteral("正在过境（AOS %1）").arg(pass->aos)
                            : QStringLiteral("下一次 AOS %1").arg(pass->aos);
    // The maximum elevation is rounded to whole degrees, e.g. 42.6 shows as 43°.
    passText += QStringLiteral(" · 最大仰角 ") + QString::number(pass->maxElevation, 'f', 0) + QChar(0x00B0);
  }
  QStringList radioLines;
  // Only the first three radios become lines: mode (or a dash), then downlink and uplink.
  for (qsizetype i = 0; i < radios.size() && i < 3; ++i) {
    const Radio& r = radios[i];
    radioLines.append((r.mode.isEmpty() ? QStringLiteral("—") : r.mode) + QStringLiteral("  ↓") +
                      frequencyText(r.downlinkHz) + QStringLiteral(" ↑") + frequencyText(r.uplinkHz));
  }
  // A NORAD number that was missing or unreadable still shows as "#0".
  return {{"name", name},         {"noradText", QStringLiteral("#") + QString::number(norad)},
          {"status", status},     {"modesText", modes.join(QStringLiteral(" · "))},
          {"passText", passText}, {"radioLines", radioLines}};
}

QString ChatMessageVM::roleName(Role role) {
  switch (role) {
    case Role::User: return QStringLiteral("user");
    case Role::Assistant: return QStringLiteral("assistant");
    case Role::Tool: return QStringLiteral("tool");
  }
  // Reached only for a Role value outside the three enumerators; it gives an empty string.
  return {};
}

}  // namespace velkor::app
