#pragma once
// Strict readers of the JSON members the disk caches require: a member of the wrong type,
// a fraction or a number outside the target range is an error, not a default.

#include <QJsonObject>
#include <QString>
#include <optional>
#include <string>

namespace velkor::app::cachejson {

std::optional<qint64> int64Member(const QJsonObject& o, QLatin1String key);
std::optional<qint32> int32Member(const QJsonObject& o, QLatin1String key);
std::optional<std::string> stringMember(const QJsonObject& o, QLatin1String key);
std::optional<bool> boolMember(const QJsonObject& o, QLatin1String key);

}  // namespace velkor::app::cachejson
