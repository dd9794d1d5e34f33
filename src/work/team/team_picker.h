#pragma once

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <utility>

#include "work/records/collab_records.h"

class QLabel;
class QLineEdit;
class QVBoxLayout;
class SymbolView;

// The people the user already works with, as faces grouped by workspace; one press on a face
// hands that person to `add`. It keeps nothing of its own: the caller decides when it shows and
// what a press does.
class TeamPicker : public QWidget
{
    Q_OBJECT
public:
    using Add = std::function<void(const ProjectTeam::Mate &)>;
    using Group = std::pair<QString, QList<ProjectTeam::Mate>>;

    explicit TeamPicker(QWidget *parent = nullptr);

    // Refills the faces only when the roster differs from the one shown.
    void setRoster(const QList<ProjectTeam::Mate> &roster);
    // While busy no face reacts.
    void setBusy(bool busy);
    void setAdd(Add add) { m_add = std::move(add); }

    // The sections in the order their workspaces first appear, each with its mates in roster
    // order; nothing is sorted or merged, so a mate listed twice shows twice.
    static QList<Group> groups(const QList<ProjectTeam::Mate> &roster);
    // The workspace name without the service's "Corvane AI " and " Workspace" decorations; the
    // word for the team when nothing is left.
    static QString groupLabel(const QString &workspaceName);
    // The first user-perceived character of a name upper-cased (it may become more than one
    // letter); empty for an empty name.
    static QString initial(const QString &name);
    // The name with its initial upper-cased and the rest as it is.
    static QString faceName(const QString &name);

private:
    class Face;

    QVBoxLayout *m_sections;
    QList<ProjectTeam::Mate> m_roster;
    QList<QWidget *> m_groups;
    QList<Face *> m_faces;
    Add m_add;
    bool m_busy = false;
};

// A capsule holding a symbol, a one-line field and an action button; Return in the field runs
// the action too, unless the action is disabled. The caller owns the text and the action.
class RoundField : public QWidget
{
    Q_OBJECT
public:
    struct Look
    {
        QString icon;
        QString prompt;
        bool email = false;
        QString id; // the field's objectName
        QString action;
        QString actionId; // the button's objectName
    };

    explicit RoundField(Look look, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QAbstractButton *button() const { return m_button; }
    QString text() const;
    void setText(const QString &text);
    // Disables the button and makes Return do nothing.
    void setActionDisabled(bool disabled);
    bool actionDisabled() const { return m_disabled; }

Q_SIGNALS:
    void textChanged(const QString &text);
    void run();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void trigger();

    SymbolView *m_icon;
    QLineEdit *m_field;
    QAbstractButton *m_button;
    bool m_disabled = false;
};
