#pragma once

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

#include "decisions/records/rux_system_action.h"

// The state a switch or an improvement card keeps around one write: `sending` while it runs
// (controls greyed, a second flip dropped, not queued), `wanted` (the value asked for, shown in
// place of the host's) and `failure` (the text of the last failed write, until the next flip).
// Two forms:
// - card: after the write, awaits the host page's reload, then clears `wanted`, so the card shows
//   what the service stored, accepted or not;
// - list: clears `wanted` at once when the write fails, asks the list to reload without waiting,
//   and clears `wanted` when the listed value changes after it was first shown.
class RuxFlip final : public QObject
{
    Q_OBJECT
public:
    using Write = std::function<RuxSystemAction::Write(bool on)>;
    using PageReload = std::function<QCoro::Task<>()>;
    using ListReload = std::function<void()>;

    static RuxFlip *card(QString name, Write write, PageReload reload, QObject *parent);
    static RuxFlip *list(QString name, Write write, ListReload reload, QObject *parent);

    bool sending() const { return m_sending; }
    const std::optional<bool> &wanted() const { return m_wanted; }
    const QString &failure() const { return m_failure; }
    // What the control shows: `wanted` while set, else the host's value.
    bool shown(bool hosted) const { return m_wanted.value_or(hosted); }

    // Never throws; ends when the form's steps have ended (the card's after its reload). Callers
    // may leave it running.
    QCoro::Task<> flip(bool on);
    // The list form's listed value, given on every render; the first one only sets the baseline.
    void setListed(bool enabled);

Q_SIGNALS:
    void changed();

private:
    RuxFlip(QString name, Write write, QObject *parent);

    QString m_name;
    Write m_write;
    PageReload m_pageReload; // set in the card form
    ListReload m_listReload; // set in the list form
    bool m_sending = false;
    std::optional<bool> m_wanted;
    QString m_failure;
    std::optional<bool> m_listed;
};
