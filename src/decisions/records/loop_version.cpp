#include "decisions/records/loop_version.h"

#include "core/decode/lenient.h"

LoopVersion LoopVersion::decode(const Json &json)
{
    // A fraction or a number beyond 64 bits is no version: it fails as the string reading below
    // does.
    if (const std::optional<qint64> whole = Lenient::whole(json.value()))
        return number(*whole);
    return name(json.as<QString>());
}

size_t qHash(const LoopVersion &version, size_t seed) noexcept
{
    if (const qint64 *number = std::get_if<qint64>(&version.value))
        return qHashMulti(seed, 0, *number);
    return qHashMulti(seed, 1, std::get<QString>(version.value));
}
