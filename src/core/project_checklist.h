#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/decode.h"

struct ProjectTask;

// The state of a checklist page of a project app: the day's ticks, the user's targets, the log of
// saved days and its totals. The service owns it; the app reads it from the page and from every
// checklist reply, and never sends it back. Known to the project app as ProjectApp::Checklist;
// it lives here because the plugins hub shows the same pages without the work library.
struct ProjectChecklist
{
    // One recent day with its counts.
    struct Day
    {
        QString day;
        qint64 done = 0;
        qint64 total = 0;

        static constexpr const char *decodeName = "ProjectApp.Checklist.Day";
        static Day decode(const Json &json);

        bool operator==(const Day &) const = default;
    };

    // The user's own target for a task: `amount` in the unit named by amounts[0], `rounds` named
    // by amounts[1].
    struct Target
    {
        qint64 amount = 0;
        qint64 rounds = 0;

        static constexpr const char *decodeName = "ProjectApp.Checklist.Target";
        static Target decode(const Json &json);

        bool operator==(const Target &) const = default;
    };

    // One saved day of the log, identified by its day.
    struct Session
    {
        QString day;
        qint64 done = 0;
        qint64 total = 0;
        // Percent.
        qint64 score = 0;
        qint64 minutes = 0;
        // In the unit named by amounts[0].
        qint64 volume = 0;
        QString note;
        double finishedAt = 0;

        static constexpr const char *decodeName = "ProjectApp.Checklist.Session";
        static Session decode(const Json &json);

        bool operator==(const Session &) const = default;
    };

    // Totals over the log; scores in percent.
    struct Stats
    {
        qint64 count = 0;
        // Saved days in the last 7 days.
        qint64 week = 0;
        qint64 streak = 0;
        qint64 avgScore = 0;
        qint64 bestScore = 0;
        qint64 minutes = 0;
        qint64 volume = 0;

        static constexpr const char *decodeName = "ProjectApp.Checklist.Stats";
        static Stats decode(const Json &json);

        bool operator==(const Stats &) const = default;
    };

    // The day that `done` belongs to, as the service writes it.
    QString day;
    // One key per task of the page, in task order.
    QStringList keys;
    QStringList done;
    QList<Day> history;
    // The names of a target's two numbers: the amount, then the rounds; either may be missing.
    QStringList amounts;
    QMap<QString, Target> targets;
    // The finish button's own text; empty for the default.
    QString label;
    // Present once today has been saved to the log, even as an empty object.
    std::optional<Session> finished;
    QList<Session> sessions;
    std::optional<Stats> stats;

    // The day's completion in percent, halves rounded up; only the counts matter, so more done
    // entries than keys give more than 100.
    int score() const;
    // `label` when it is not empty, in every interface language; else the default text.
    QString finishLabel() const;

    // The task key rule: the task with ordinal n has the key keys[n]. A task past the keys has
    // none: it is done exactly when its box is ticked in the text, cannot be ticked in the app and
    // has no target.
    std::optional<QString> key(int ordinal) const;
    bool isDone(const ProjectTask &task) const;
    std::optional<Target> target(const ProjectTask &task) const;

    static constexpr const char *decodeName = "ProjectApp.Checklist";
    static ProjectChecklist decode(const Json &json);

    bool operator==(const ProjectChecklist &) const = default;
};

size_t qHash(const ProjectChecklist::Day &day, size_t seed = 0) noexcept;
size_t qHash(const ProjectChecklist::Target &target, size_t seed = 0) noexcept;
size_t qHash(const ProjectChecklist::Session &session, size_t seed = 0) noexcept;
size_t qHash(const ProjectChecklist::Stats &stats, size_t seed = 0) noexcept;
size_t qHash(const ProjectChecklist &checklist, size_t seed = 0) noexcept;
