#include "decisions/records/loop_version.h"

LoopVersion LoopVersion::decode(const Json &json)
{
    const QJsonValue &value = json.value();
    if (value.isDouble()) {
        try {
            return number(json.as<qint64>());
        } catch (const Decode::Error &) {
            // A fraction or a number beyond 64 bits is no version: it fails as the string reading
            // below does.
        }
    }
    return name(json.as<QString>());
}

size_t qHash(const LoopVersion &version, size_t seed) noexcept
{
    if (const qint64 *number = std::get_if<qint64>(&version.value))
        return qHashMulti(seed, 0, *number);
    return qHashMulti(seed, 1, std::get<QString>(version.value));
}
