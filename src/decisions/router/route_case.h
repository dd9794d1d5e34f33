#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The router's decision as its route card tells it: the card's first line names the lane in fixed
// Hebrew words and the thinking level by its key, parted by middle dots; a phrase with a number
// tells into how many tasks the message was split, and the last line may name the continued task.
// Reading accepts any text and never fails; every phrase is chosen in the UI language when asked.
struct RouteCase
{
    // "fast", "new", "split", "continue", "query" or "main".
    QString lane;
    // As written on the card; empty when it names none.
    QString level;
    qint64 parts = 1;
    std::optional<qint64> task;

    explicit RouteCase(const QString &text);

    // One line that tells the decision.
    QString summary() const;
    // What the router decided on that aspect ("lane", "level", "split", "task").
    QString label(const QString &aspect) const;
    // The aspects that can be rated for this lane, in the order they are shown.
    QStringList aspects() const;

    bool operator==(const RouteCase &) const = default;
};
