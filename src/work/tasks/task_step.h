#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

// One step of a task's tracker: the short checklist the agent works through.
struct TaskStep
{
    QString id;
    QString text;
    QString state = QStringLiteral("todo"); // "active" and "done" mean something; anything else is to do
    QString result;
    QString detail;

    bool done() const { return state == u"done"; }
    bool active() const { return state == u"active"; }

    // The steps of a tracker as a task reply holds it, in its order. Anything but an object with
    // a "steps" array of objects gives none (one element of another kind empties the list); a
    // step without a text "id" or a non-empty text "text" is left out.
    static QList<TaskStep> list(const QJsonValue &tracker);

    bool operator==(const TaskStep &) const = default;
};

size_t qHash(const TaskStep &step, size_t seed = 0) noexcept;
