#include "app/satellite/tracker_json.h"

#include <QJsonValue>
#include <limits>

namespace velkor::app::cachejson {

std::optional<qint64> int64Member(const QJsonObject& o, QLatin1String key) {
    const QJsonValue v = o.value(key);
    if (!v.isDouble()) return std::nullopt;
    // toInteger answers its default for fractions and out-of-range values: two different
    // defaults tell those apart from a real integer.
    const qint64 a = v.toInteger(0);
    const qint64 b = v.toInteger(1);
    if (a != b) return std::nullopt;
    return a;
}

std::optional<qint32> int32Member(const QJsonObject& o, QLatin1String key) {
    const std::optional<qint64> v = int64Member(o, key);
    if (!v || *v < std::numeric_limits<qint32>::min() || *v > std::numeric_limits<qint32>::max()) {
        return std::nullopt;
    }
    return static_cast<qint32>(*v);
}

std::optional<std::string> stringMember(const QJsonObject& o, QLatin1String key) {
    const QJsonValue v = o.value(key);
    if (!v.isString()) return std::nullopt;
    return v.toString().toStdString();
}

std::optional<bool> boolMember(const QJsonObject& o, QLatin1String key) {
    const QJsonValue v = o.value(key);
    if (!v.isBool()) return std::nullopt;
    return v.toBool();
}

}  // namespace velkor::app::cachejson
