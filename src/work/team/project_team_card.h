#pragma once

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

#include "work/records/collab_records.h"
#include "work/records/project_page.h"

class Act;
class Card;
class QAbstractButton;
class QLabel;
class QMessageBox;
class QVariantAnimation;
class QVBoxLayout;
class RoundField;
class TeamPicker;

// Who shares the project: members, invitations, teammates to add, an invitation by user name or
// e-mail, leaving, and the user's own user name. Shown while the project has a team. It keeps no
// copy of the team: every successful write awaits the page's reload (leaving awaits the page's
// finish), and all its writes run one at a time under one key of its own runner.
class ProjectTeamCard : public ProjectBlock
{
    Q_OBJECT
public:
    explicit ProjectTeamCard(ProjectPageContext context, QWidget *parent = nullptr);
    ~ProjectTeamCard() override;
    void setProject(const ProjectRow &project) override;

    // The card's own runner: its failure shows at the bottom of the card.
    Act *act() const { return m_act; }
    // The leave confirmation while it is open.
    QMessageBox *confirmation() const;
    bool inviting() const { return m_inviting; }

    // Spaces and tabs off both ends; line breaks and every other space stay.
    static QString trimmed(const QString &typed);
    // The note after a mate joined: the name with its first character upper-cased, then the
    // joined text of the interface language (alone, with its leading space, for an empty name).
    static QString joinedNote(const QString &name);
    // A user name of fewer user-perceived characters than this keeps "Save" disabled.
    static constexpr int shortestHandle = 3;

    static constexpr auto writeKey = "team";

private:
    class MemberRow;
    class InviteRow;

    using Then = std::function<void(ProjectTeamCard &)>;
    void send(QJsonObject body, Then then);
    void invite();
    void add(const ProjectTeam::Mate &mate);
    void removeMember(const QString &id);
    void cancelInvite(qint64 id);
    void confirmLeave();
    void leave();
    void saveHandle();
    void toggleInviting();
    void setNote(const QString &note);
    void follow();

    ProjectPageContext m_context;
    Act *m_act;
    Card *m_card;
    QLabel *m_count;
    QVBoxLayout *m_memberColumn;
    QVBoxLayout *m_inviteColumn;
    QList<MemberRow *> m_members;
    QList<InviteRow *> m_invites;
    TeamPicker *m_picker;
    QAbstractButton *m_plus;
    QWidget *m_panel;
    QVBoxLayout *m_panelColumn;
    RoundField *m_invite;
    QAbstractButton *m_leave;
    QWidget *m_handleBlock;
    RoundField *m_handle;
    QVBoxLayout *m_column;
    QLabel *m_note;
    QLabel *m_failure;
    QVariantAnimation *m_motion;
    QWidget *m_memberSlot;
    class PlusDisc;
    PlusDisc *m_disc;
    int m_panelHeight = 0;
    QPointer<QMessageBox> m_confirmation;
    std::optional<ProjectTeam> m_team;
    bool m_inviting = false;
};
