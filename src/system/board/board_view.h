#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include "net/feed.h"
#include "system/board/board_detail.h"
#include "system/board/board_record.h"

class AgentsTab;
class QStackedLayout;
class Screen;
class SegmentedPicker;

// The agents board: the board reply, reloaded 5 s after each load ended while the page is on
// screen, shown in two tabs, the forum and the agents. Every reload, whoever asks for it, goes
// through the page's one feed, so only the newest reply is shown.
class AgentsBoardView : public QWidget
{
    Q_OBJECT
public:
    static constexpr double reloadEvery = 5;
    static inline const QString tabKey = QStringLiteral("board.tab");

    explicit AgentsBoardView(QWidget *parent = nullptr);
    ~AgentsBoardView() override;

    static QString title();

    // The page's reload action, for the parts that change something and then reload.
    QCoro::Task<> load();

    const Feed<AgentsBoardData> &feed() const { return m_feed; }
    const AgentsBoardData *board() const { return m_feed.value(); }
    // The tab shown: "forum", or the agents for any other stored value.
    QString tab() const;
    // The agent whose detail is open; empty for none.
    const QString &openAgent() const { return m_open; }
    AgentDetail *detail() const { return m_detail; }
    void openDetail(const QString &agentId);

Q_SIGNALS:
    // A reload brought a new board (the detail follows it).
    void boardChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void render();
    void pickTab(const QString &tab);

    Feed<AgentsBoardData> m_feed;
    Screen *m_screen;
    QWidget *m_content;
    SegmentedPicker *m_tabs;
    QStackedLayout *m_pages;
    QWidget *m_forum;
    AgentsTab *m_agents;
    QString m_open;
    QPointer<AgentDetail> m_detail;
};
