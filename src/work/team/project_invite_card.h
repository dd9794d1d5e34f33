#pragma once

#include <QString>

#include <QCoroTask>

#include <functional>

#include "kit/card.h"
#include "net/act.h"
#include "work/records/collab_records.h"

class DirectedText;
class QAbstractButton;
class QLabel;

// An invitation from another account into a project, with its two answers. The answer goes to
// the service once at a time; after the service took it the card runs its owner's `done`
// (the projects page reloads there), and a failure stays under the buttons until the next try.
class ProjectInviteCard : public Card
{
    Q_OBJECT
public:
    // Run after the service took the answer: true for joined, false for declined.
    using Done = std::function<QCoro::Task<>(bool accepted)>;

    ProjectInviteCard(ProjectInvite invite, Done done, QWidget *parent = nullptr);

    const ProjectInvite &invite() const { return m_invite; }
    const Act &act() const { return m_act; }

    static QString path(qint64 id);

private:
    void answer(bool accept);
    QCoro::Task<> send(qint64 id, bool accept);
    void render();

    ProjectInvite m_invite;
    Done m_done;
    Act m_act;
    QAbstractButton *m_join;
    QAbstractButton *m_decline;
    QLabel *m_failure;
};
