#pragma once

#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>

#include "net/act.h"
#include "net/feed.h"
#include "watcher/actions/cyber_command.h"
#include "watcher/records/cyber_records.h"

// What the sections and cards of the watcher page ask of the page that holds them: its feed, its
// writes under their Act keys, its note, and the questions and sheets it opens. The cards sit
// below the page, so they reach it through this face and never through the page itself.
class CyberPage : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    // A fix that waits for the user's yes. Identity: the finding's id.
    struct Pending
    {
        CyberMachine machine;
        CyberFinding finding;
    };

    virtual Feed<CyberFeed> &feed() = 0;
    virtual Act &act() = 0;
    virtual void setNote(const QString &note) = 0;
    virtual void setConfirm(std::optional<Pending> pending) = 0;
    virtual void setCommand(std::optional<CyberCommand> command) = 0;
    // The machine enrolment sheet is asked for: true opens it, false closes it.
    virtual void setAdding(bool adding) = 0;
    // The findings whose evidence the user has opened.
    virtual QSet<QString> &openedEvidence() = 0;
    // A new automation, for the neediest machine.
    virtual void newRule() = 0;

    // The page's writes, each under its Act key: "watch-<device>", "check-<device>",
    // "fix-<finding>", "treat-<finding>". A device id that cannot be one path segment sends nothing.
    virtual void watch(const CyberMachine &machine, bool on) = 0;
    virtual void check(const CyberMachine &machine) = 0;
    virtual void fix(const CyberMachine &machine, const CyberFinding &finding) = 0;
    virtual void treat(const CyberFinding &finding, const CyberOption &option, const CyberMachine &machine)
        = 0;
};
