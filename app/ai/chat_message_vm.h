#pragma once
// The plain values the assistant screen draws: one row of the conversation as the user sees
// it, and the satellite card a tool result may carry (read from the card JSON the satellite
// tools write). Values only; the chat model builds and updates them.

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace velkor::app {

struct SatelliteCardVM {
  struct Pass {
    QString aos;
    QString los;
    bool inPass = false;
    double maxElevation = 0;
    bool operator==(const Pass&) const = default;
  };
  struct Radio {
    QString name;
    qint64 downlinkHz = 0;
    qint64 uplinkHz = 0;
    QString mode;
    bool operator==(const Radio&) const = default;
  };

  QString name;
  qint64 norad = 0;
  QStringList modes;
  QString status;
  std::optional<Pass> pass;
  QList<Radio> radios;

  // No card for "", text that is not JSON, or JSON that is not an object; a member of the
  // wrong type takes its default and never fails the whole card.
  static std::optional<SatelliteCardVM> parse(const QString& cardJson);

  // What the card view shows, ready-made: {name, noradText, status, modesText, passText,
  // radioLines} (texts; radioLines at most three).
  QVariantMap toVariant() const;
  // "%.4f MHz" of a frequency in Hz, "—" below 1 Hz.
  static QString frequencyText(qint64 hz);

  bool operator==(const SatelliteCardVM&) const = default;
};

struct ChatMessageVM {
  enum class Role { User, Assistant, Tool };

  QString id;
  Role role = Role::User;
  QString text;
  QString toolName;
  QString toolSummary;
  bool isError = false;
  std::optional<SatelliteCardVM> card;
  bool isStreaming = false;

  static QString roleName(Role role);  // "user", "assistant", "tool"
  bool operator==(const ChatMessageVM&) const = default;
};

}  // namespace velkor::app
