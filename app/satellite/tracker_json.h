#pragma once
// Strict readers of the JSON members the disk caches require (a member of the wrong type,
// a fraction or a number outside the target range is an error, not a default), and the
// quick writer of their strings.

#include <optional>
#include <string>

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include "core/shared/mini_json.h"

namespace velkor::app::cachejson {

std::optional<qint64> int64Member(const QJsonObject& o, QLatin1String key);
// The same over the core's reader (numbers there are doubles: whole values up to 2^53).
std::optional<qint64> int64Member(const shared::MiniJson::Object& o, std::string_view key);
std::optional<qint32> int32Member(const shared::MiniJson::Object& o, std::string_view key);
const std::string* stringMember(const shared::MiniJson::Object& o, std::string_view key);
std::optional<qint32> int32Member(const QJsonObject& o, QLatin1String key);
std::optional<std::string> stringMember(const QJsonObject& o, QLatin1String key);
std::optional<bool> boolMember(const QJsonObject& o, QLatin1String key);

// Appends `text` (UTF-8) as a JSON string literal; invalid UTF-8 becomes U+FFFD.
void appendString(QByteArray& out, const std::string& text);

}  // namespace velkor::app::cachejson
