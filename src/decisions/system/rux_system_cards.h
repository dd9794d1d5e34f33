#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "decisions/records/rux_records.h"
#include "kit/tone.h"

// The cards of a decision system's page that only show what the service says: how the system
// works, what it saved, and the service's free figures.

// "How it works": the kind, how, what kind that is, its value, where its code lives, when it was
// installed from the store and a note. Screen readers find it as "learning-loop.about".
class RuxAboutCard : public QWidget
{
    Q_OBJECT
public:
    explicit RuxAboutCard(const RuxSystemAbout &about, QWidget *parent = nullptr);

    // The kind pill's colour: green for "savings", the skin's second accent for "decision", else
    // the accent.
    static Tone pillTone(const std::optional<QString> &kind);
    // "Installed from the store: " and the date in a left-to-right isolate; none without a date.
    static std::optional<QString> installedLine(const std::optional<QString> &installedAt);
};

// Tokens and dollars saved over 30 days and since measuring began, the system's own cost and
// the net, with how the service counts it. "learning-loop.savings".
class RuxSavingsCard : public QWidget
{
    Q_OBJECT
public:
    explicit RuxSavingsCard(const RuxSavings &savings, QWidget *parent = nullptr);

    struct Tile
    {
        QString value;
        QString label;
        bool green = false; // else the skin's text, or amber for a net below 0
        bool amber = false;
        bool operator==(const Tile &) const = default;
    };
    static QList<Tile> tiles(const RuxSavings &savings);
    // "How it is counted: " and the method isolated by its script; none when empty.
    static std::optional<QString> methodLine(const RuxSavings &savings);
};

// The service's free figures, a label and a value a row; nothing at all for no figures.
// "learning-loop.stats".
class RuxStatsCard : public QWidget
{
    Q_OBJECT
public:
    explicit RuxStatsCard(const QList<RuxStat> &stats, QWidget *parent = nullptr);

    // The label isolated by its script.
    static QString label(const RuxStat &stat);
    // A "date" value as a date in a left-to-right isolate, any other isolated by its script.
    static QString value(const RuxStat &stat);
};
