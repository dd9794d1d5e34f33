#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/chat_scope.h"

// The step progress of a run's task inside its lane belongs to the tasks feature, which comes
// later in the build order: it fills these hooks from its install(). Until then a lane keeps an
// empty step line of the usual height and has no step list.
namespace LaneSteps {

inline constexpr int lineHeight = 28;

struct Line
{
    std::optional<qint64> number; // the task, when the lane has one
    QString run;
    QString path; // the tasks page to watch, in the chat's scope
    bool live = true;
};

struct Hooks
{
    // Whether a finished lane builds its step line (which shows only a line known for the task or
    // run).
    std::function<bool(std::optional<qint64> number, const QString &run)> known;
    // The step line; `opened` reports the user opening or closing the step list.
    std::function<QWidget *(const Line &line, std::function<void(bool)> opened, QWidget *parent)> line;
    // The step list, loaded when made.
    std::function<QWidget *(
        std::optional<qint64> number, const QString &run, const ChatScope &scope, QWidget *parent)>
        list;
    // The run of a lane on screen has ended: the tasks page `path` is read again at once, so the
    // line shows where the task ended, not where the last poll saw it; `read` is called after.
    std::function<void(const QString &path, std::function<void()> read)> ended;
};

Hooks &hooks();

} // namespace LaneSteps
