#pragma once

#include <QByteArray>

#include <array>

// The rule that tells the edge proxy in front of the service from the service itself: the proxy
// answers these statuses with a page of its own when it cannot reach the service, while the
// service always answers with a JSON object. Such an answer means "not reached", never a reply.
namespace EdgeDown {

inline constexpr std::array<int, 8> statuses {502, 503, 504, 520, 521, 522, 523, 524};

// True for a status of the set whose body is not a JSON object (HTML, text, an array, nothing).
bool speaks(int status, const QByteArray &body);

} // namespace EdgeDown
