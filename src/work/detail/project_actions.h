#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include "work/records/project_page.h"

class ProjectSection;

// The actions of one owner ("agent": "We run these", anchor "agent"; "user": "Needs you",
// anchor "user"), in the server's order, with unfolding plans and "Mark done". Hidden when the
// project has no action of that owner.
class ProjectActions : public ProjectBlock
{
    Q_OBJECT
public:
    ProjectActions(ProjectPageContext context, QString owner, QWidget *parent = nullptr);
    ~ProjectActions() override;
    void setProject(const ProjectRow &project) override;

    // The block's title for an owner, in the interface language; another owner is its own title.
    static QString title(const QString &owner);
    // The word of an action's state pill.
    static QString stateWord(const ProjectRow::Action &action);
    // When the action is due or how often it recurs; empty when there is nothing to say.
    static QString when(const ProjectRow::Action &action);
    // The page's write key of an action: "a" and its id.
    static QString writeKey(qint64 actionId);

    // Writes `status` for the action, then reloads the page; a second press while the action's
    // write runs is dropped.
    void mark(const ProjectRow::Action &action, const QString &status);

private:
    class Rows;
    friend class Rows;

    void toggle(qint64 actionId);
    bool markEnabled(qint64 actionId) const;

    ProjectPageContext m_context;
    QString m_owner;
    ProjectSection *m_section;
    Rows *m_rows;
    QList<ProjectRow::Action> m_actions;
    bool m_member = false;
    // Whose plan is unfolded: kept across reloads, for as long as the page lives.
    QSet<qint64> m_open;
};
