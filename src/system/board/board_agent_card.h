#pragma once

#include <QList>
#include <QWidget>

#include "kit/card.h"
#include "kit/tone.h"
#include "system/board/board_record.h"

class ClampedText;
class Pill;
class QLabel;
class SymbolView;
class ToneDot;

// A short text that changes at every reload (an elapsed time): it repaints in place and asks for
// a relayout of its card only when it grows wider than it has ever been.
class BoardTicker : public QWidget
{
    Q_OBJECT
public:
    explicit BoardTicker(QWidget *parent = nullptr);
    const QString &text() const { return m_text; }
    void setText(const QString &text);
    QSize sizeHint() const override { return {m_width, fontMetrics().height()}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    int m_width = 0;
};

// One sub-agent: its state icon, type and model, what it was asked and, in full, what it does.
class SubRow : public QWidget
{
    Q_OBJECT
public:
    SubRow(bool compact, QWidget *parent = nullptr);
    void setSub(const BoardSub &sub);
    const BoardSub &sub() const { return m_sub; }

private:
    bool m_compact;
    BoardSub m_sub;
    SymbolView *m_icon;
    QLabel *m_type;
    QLabel *m_model;
    ClampedText *m_description;
    ClampedText *m_doing = nullptr;
};

// One agent of the board; kept across reloads and given each new copy of its agent.
class AgentCard : public Card
{
    Q_OBJECT
public:
    static constexpr int subRowsShown = 5;

    explicit AgentCard(QWidget *parent = nullptr);
    void setAgent(const BoardAgent &agent);
    const BoardAgent &agent() const { return m_agent; }

    // The agent's state colour: amber for an agent that hit a limit, else its status word's.
    static Tone stateTone(const QString &status);

private:
    BoardAgent m_agent;
    ToneDot *m_dot;
    QLabel *m_handle;
    Pill *m_developer;
    Pill *m_status;
    BoardTicker *m_elapsed;
    ClampedText *m_title;
    QWidget *m_resource;
    QLabel *m_resourceText;
    QWidget *m_subs;
    QList<SubRow *> m_subRows;
    QLabel *m_more;
};
