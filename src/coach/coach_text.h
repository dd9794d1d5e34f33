#pragma once

#include <QDateTime>
#include <QString>

#include <exception>
#include <optional>

// The live coach's texts in Hebrew, English and Russian, its words for a failure and its reading of
// the service's timestamps. Every text is chosen in the interface language of the moment it is
// asked for (the stored `qv.lang`, else the device's), so a change of language shows at once.
namespace CoachText {

// An ISO 8601 time of the service; one without a zone is read as UTC. None when it is no time.
std::optional<QDateTime> parse(const std::optional<QString> &text);
// The time in the interface language's abbreviated date and short time; a text that is no time
// comes back as it came.
QString date(const std::optional<QString> &text);

QString unknown();
QString ownerOnly();
QString offline();
QString experimental();
QString sayNow();

// The conversation language in its own name, whatever the interface language.
QString language(const std::optional<QString> &code);
QString status(const std::optional<QString> &status);

// The failure line for what a coach call threw. A lost sign-in is the empty text: the session
// deals with it and the coach shows nothing.
QString failure(const std::exception &error);
QString failure(const std::exception_ptr &error);

} // namespace CoachText
