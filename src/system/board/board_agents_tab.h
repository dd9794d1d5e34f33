#pragma once

#include <QList>
#include <QWidget>

#include "kit/keyed_rows.h"
#include "kit/tone.h"
#include "kit/whole_button.h"
#include "system/board/board_notes.h"
#include "system/board/board_record.h"

class AgentCard;
class Pill;
class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class ToneButton;

// A whole agent card that opens the agent's detail. A change inside the card (a pill that
// grows, a time that ticks, a sub-agent that finishes) is laid out inside the card: the column of
// cards around it hears of it only when the card's height changes, so a reload that touches
// every card relays none of the column's hundreds of others.
class AgentButton : public WholeButton
{
public:
    explicit AgentButton(QWidget *parent = nullptr);
    void setAgent(const BoardAgent &agent);
    AgentCard *card() const { return m_card; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    // A card never widens the page: what does not fit its header is cut at the edge.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    AgentCard *m_card;
};

// One total of the summary row: the value over its label, on the skin's panel.
class BoardTile : public QWidget
{
    Q_OBJECT
public:
    BoardTile(const QString &id, const Tone &tone, QWidget *parent = nullptr);
    void set(qint64 value, const QString &label);
    QString valueText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_value;
    QLabel *m_label;
};

// Two agents that work together: "a ⇄ b" and why, always left to right.
class BoardLinkChip : public QWidget
{
    Q_OBJECT
public:
    explicit BoardLinkChip(QWidget *parent = nullptr);
    void set(const QString &a, const QString &b, const QString &reasons);
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_a;
    QLabel *m_b;
    QLabel *m_reasons;
};

// The agents tab of the board: the totals, the pairs working together, the live and the recent
// agents, and the place of the notes. Its widgets stay across reloads; a card is given each new
// copy of its agent.
class AgentsTab : public QWidget
{
    Q_OBJECT
public:
    static constexpr int recentShown = 6;

    // `posted` reloads the board after a note was taken.
    explicit AgentsTab(NotesCard::Posted posted = {}, QWidget *parent = nullptr);
    void setBoard(const AgentsBoardData &board);
    bool allRecent() const { return m_allRecent; }
    NotesCard *notes() const { return m_notes; }

Q_SIGNALS:
    void chosen(const QString &agentId);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    void setChip(qsizetype index);
    void fillChips();
    KeyedRows<AgentButton, BoardAgent> *agentColumn(const QString &name);

    AgentsBoardData m_board;
    bool m_allRecent = false;
    BoardTile *m_working;
    BoardTile *m_subagents;
    BoardTile *m_notesToday;
    QWidget *m_links;
    QLabel *m_linksHeader;
    QHBoxLayout *m_chipRow;
    QScrollArea *m_chipScroll;
    QList<BoardLinkChip *> m_chips;
    QLabel *m_liveTitle;
    Pill *m_liveCount;
    QLabel *m_noLive;
    KeyedRows<AgentButton, BoardAgent> *m_liveColumn;
    QLabel *m_recentTitle;
    Pill *m_recentCount;
    KeyedRows<AgentButton, BoardAgent> *m_recentColumn;
    ToneButton *m_showAll;
    NotesCard *m_notes;
};
