/*
 * Shows one agent in a window-modal sheet, or a placeholder once the agent cannot be found. The
 * sheet holds an id and a function that returns the current board; render() calls that function,
 * looks the agent up and refills the card, the sub-agent rows and the notes. The constructor
 * renders once, and after that the owner has to call render() for a new board to show. No pointer
 * to the board or the agent is kept between two renders.
 */
#include "system/board/board_detail.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/common_words.h"
#include "core/lang.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/placeholder.h"
#include "kit/sheet_bar.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/written_text.h"
#include "system/board/board_agent_card.h"

using namespace Qt::StringLiterals;

// The notes card is given m_agentId and not the parameter, which has been moved from by then. This
// relies on m_agentId being declared before m_notes.
AgentDetail::AgentDetail(QString agentId, Board board, NotesCard::Posted reload, QWidget *parent)
    : QDialog(parent)
    , m_agentId(std::move(agentId))
    , m_board(std::move(board))
    , m_title(WrittenText::label({}, TextStyle::headline(), &Skin::text))
    , m_present(new QWidget)
    , m_card(new AgentCard)
    , m_subsCard(new Card)
    , m_subsTitle(WrittenText::label({}, TextStyle::headline(), &Skin::text))
    , m_subsCount(new Pill(QString(), Skins::current().accent))
    , m_subsWorking(new Pill(QString(), Ink::green()))
    , m_notes(new NotesCard(m_agentId, std::move(reload)))
    , m_gone(new Placeholder(u"person.crop.circle.badge.questionmark"_s, QString()))
{
    setObjectName(u"board.detail"_s);
    setWindowModality(Qt::WindowModal);
    resize(560, 720);
    m_title->setWordWrap(false);
    m_title->setObjectName(u"board.detail.title"_s);
    QVBoxLayout *column = sheetFrame(this, m_title, u"board.detail.close"_s).column;
    auto *present = new QVBoxLayout(m_present);
    present->setContentsMargins({});
    present->setSpacing(12);
    present->addWidget(m_card);
    auto *headBox = new QWidget;
    auto *head = new QHBoxLayout(headBox);
    head->setContentsMargins({});
    head->addWidget(m_subsTitle);
    m_subsCount->setObjectName(u"board.detail.subs.count"_s);
    head->addWidget(m_subsCount);
    m_subsWorking->setObjectName(u"board.detail.subs.working"_s);
    head->addWidget(m_subsWorking);
    head->addStretch(1);
    m_subsCard->add(headBox);
    auto *rows = new QWidget;
    rows->setObjectName(u"board.detail.subs"_s);
    m_subRows = new QVBoxLayout(rows);
    m_subRows->setContentsMargins({});
    m_subRows->setSpacing(8);
    m_subsCard->add(rows);
    present->addWidget(m_subsCard);
    present->addWidget(m_notes);
    column->addWidget(m_present);
    m_gone->setObjectName(u"board.detail.gone"_s);
    column->addWidget(m_gone);
    column->addStretch(1);
    render();
}

void AgentDetail::render()
{
    // An unset function, a null board and an id that is not on the board all end the same way: the
    // placeholder is shown.
    const AgentsBoardData *board = m_board ? m_board() : nullptr;
    const BoardAgent *agent = board ? board->agent(m_agentId) : nullptr;
    m_present->setVisible(agent != nullptr);
    m_gone->setVisible(agent == nullptr);
    m_gone->setTitle(L::t(u"הסוכן כבר לא על הלוח."_s, u"This agent is no longer on the board."_s,
        u"Этого агента больше нет на доске."_s));
    const QString title = agent ? agent->handle() : QString();
    m_title->setText(title);
    setWindowTitle(title);
    // The card, rows and notes keep their last content here, out of sight inside m_present, and
    // are refilled if the agent comes back.
    if (!agent)
        return;
    m_card->setAgent(*agent);
    m_subsCard->setVisible(!agent->subagents.isEmpty());
    m_subsTitle->setText(L::t(u"תת-סוכנים"_s, u"Sub-agents"_s, u"Субагенты"_s));
    m_subsCount->setText(QString::number(agent->subagents.size()));
    const QString working = QString::number(agent->working());
    m_subsWorking->setText(L::t(working + u" עובדים"_s, working + u" working"_s, working + u" работают"_s));
    m_subsWorking->setVisible(agent->working() > 0);
    // Rows are matched by position and made or deleted at the end: going from 5 sub-agents to 3
    // deletes the last two rows, then all three that remain are given their new content.
    while (m_subs.size() > agent->subagents.size())
        delete m_subs.takeLast();
    while (m_subs.size() < agent->subagents.size()) {
        auto *row = new SubRow(false);
        m_subRows->addWidget(row);
        m_subs.append(row);
    }
    for (qsizetype i = 0; i < agent->subagents.size(); ++i)
        m_subs[i]->setSub(agent->subagents.at(i));
    m_notes->setBoard(board->notes, board->agents, board->kinds);
}
