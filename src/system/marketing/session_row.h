#pragma once

#include <QString>
#include <QWidget>

#include "system/marketing/marketing_session.h"

// One entry of a device's work history: a session that held the device (its owner, purpose,
// state, span, actions and last action) or an event of its queue. It loads and writes nothing.
class SessionRow : public QWidget
{
    Q_OBJECT
public:
    explicit SessionRow(const MarketingSession &session, QWidget *parent = nullptr);

    // Why a closed session ended, in the interface language; any other word as sent.
    static QString reasonWord(const QString &reason);
    // A queue event's words: stopped, resumed, or refreshed (with what it dropped).
    static QString eventWord(const MarketingSession &session);
    // "3:05 PM – 3:40 PM": the start alone while the session runs on.
    static QString span(const MarketingSession &session);
    // "12 actions"; empty for none.
    static QString actionsText(qint64 actions);
};
