#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

#include "system/board/board_notes.h"
#include "system/board/board_record.h"

class AgentCard;
class Card;
class Pill;
class Placeholder;
class QLabel;
class QVBoxLayout;
class SubRow;

// The sheet of one agent: its card, all its sub-agents in full and the notes that concern it,
// with a composer fixed to it. It keeps only the agent's id and looks the agent up in the page's
// board at every redraw, so it follows each reload and says so when the agent has left.
class AgentDetail : public QDialog
{
    Q_OBJECT
public:
    using Board = std::function<const AgentsBoardData *()>;

    AgentDetail(QString agentId, Board board, NotesCard::Posted reload, QWidget *parent = nullptr);

    const QString &agentId() const { return m_agentId; }
    void render();

private:
    QString m_agentId;
    Board m_board;
    QLabel *m_title;
    QWidget *m_present;
    AgentCard *m_card;
    Card *m_subsCard;
    QLabel *m_subsTitle;
    Pill *m_subsCount;
    Pill *m_subsWorking;
    QVBoxLayout *m_subRows;
    QList<SubRow *> m_subs;
    NotesCard *m_notes;
    Placeholder *m_gone;
};
