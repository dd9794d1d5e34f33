#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <optional>

#include "kit/keyed_rows.h"
#include "kit/card.h"
#include "system/board/board_record.h"

class Pill;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;
class QVBoxLayout;
class Spinner;
class NoteRow;

namespace BoardNotes {

constexpr int listed = 30;
// Entries of one addressee menu at the most, besides "Everyone": a board of thousands of live
// agents lists the first ones, then the rest in submenus of consecutive agents, each made when it
// opens, so no menu grows past this and every agent stays one path of choices away.
constexpr int perMenu = 30;

// The notes a card lists: those that concern `fixedTarget` (from it, to it, or to all) when
// given, else all; the last 30 of them, in the server's order.
QList<BoardNote> shown(const QList<BoardNote> &notes, const std::optional<QString> &fixedTarget);
// The display name of an address: the owner's name, "Everyone", an agent's handle, or the id with
// "task:" written "#", followed by " · " and the part after the first "/".
QString name(const QString &address, const QList<BoardAgent> &agents);
// The owner's display name in the interface language, as the build sets it.
QString ownerName();
// The addressee menu's agents: the live "lane" agents, in the board's order.
QList<BoardAgent> addressees(const QList<BoardAgent> &agents);

} // namespace BoardNotes

// The notes between agents and the owner, with the composer of a new one. On the agents tab the
// owner picks the addressee; on an agent's detail every note goes to that agent. A send outlives
// the card: it reaches back only through guarded pointers.
class NotesCard : public Card
{
    Q_OBJECT
public:
    using Posted = std::function<QCoro::Task<>()>;

    NotesCard(std::optional<QString> fixedTarget, Posted posted, QWidget *parent = nullptr);
    ~NotesCard() override;

    void setBoard(const QList<BoardNote> &notes, const QList<BoardAgent> &agents, const QStringList &kinds);
    void send();

    const QString &target() const { return m_target; }
    const QString &kind() const { return m_kind; }
    bool sending() const { return m_sending; }
    const QString &failure() const { return m_failure; }
    QString text() const;

private:
    friend struct NotesCardSend;
    // What an addressee menu item needs; the item's text is written only when its menu is made.
    struct Addressee
    {
        QString id;
        QString handle;
        QString title;
        bool operator==(const Addressee &) const = default;
    };

    void render();
    void renderTargets();
    void renderComposer();
    // The addressees `first` to `last` (not included) into `menu`: their items when they fit,
    // else groups of them.
    void addAddressees(QMenu *menu, qsizetype first, qsizetype last);
    // The same addressees as at most `perMenu` submenus of consecutive ones, each filled when
    // it first opens.
    void addGroups(QMenu *menu, qsizetype first, qsizetype last);
    // The kinds from `first` to `last` in `menu`, in groups as the addressees are: the service may
    // send thousands, and a menu takes each action in time of its length.
    void addKinds(QMenu *menu, qsizetype first, qsizetype last);
    void finish(const QString &failure, bool accepted);

    std::optional<QString> m_fixedTarget;
    Posted m_posted;
    QList<BoardNote> m_notes;
    QList<BoardAgent> m_agents;
    QStringList m_kinds;
    QStringList m_menuKinds; // the kinds the menu was filled with
    // The addressees the menu was made for, and its "Everyone": an unchanged list keeps the menu,
    // and a submenu the owner has open, across the board's polls.
    QList<Addressee> m_addressees;
    QString m_everyone;
    QString m_target = QStringLiteral("all");
    QString m_kind = QStringLiteral("note");
    bool m_sending = false;
    QString m_failure;

    QLabel *m_title;
    Pill *m_count;
    QLabel *m_empty;
    KeyedRows<NoteRow, BoardNote> *m_rows;
    QLabel *m_fixedName = nullptr;
    QToolButton *m_targetMenu = nullptr;
    QToolButton *m_kindMenu;
    Pill *m_kindFace;
    QPlainTextEdit *m_text;
    QToolButton *m_send;
    Spinner *m_spinner;
    QLabel *m_failureLine;
};
