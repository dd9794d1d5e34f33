#pragma once

#include <QString>
#include <QWidget>

#include <QCoroTask>

#include "net/feed.h"
#include "plugins/records/plugin_records.h"

class Pill;
class Placeholder;
class QVBoxLayout;
class Screen;

// The request-reliability plugin: how it works, and its runs in the server's order, each opening
// its own page. Reads webapi/plugins without the language query each time it comes on screen and
// on refresh; nothing polls.
class ReliabilityPluginView : public QWidget
{
    Q_OBJECT
public:
    explicit ReliabilityPluginView(QWidget *parent = nullptr);

    // One step of the explanation: its number and title over its text, beside its symbol.
    static QWidget *step(int number, const QString &symbol, const QString &title, const QString &text);
    // The label of one run's row.
    static QWidget *runRow(const ReliabilityRunSummary &run);
    // The runs of a reply; none before a reply, without the plugin or without its runs.
    static QList<ReliabilityRunSummary> runsOf(const PluginsPayload *payload);

    const Feed<PluginsPayload> &feed() const { return m_feed; }
    Screen *screen() const { return m_screen; }
    QCoro::Task<> reload();

private:
    void render();

    Feed<PluginsPayload> m_feed;
    Screen *m_screen;
    QWidget *m_heading;
    Pill *m_count;
    Placeholder *m_empty;
    QVBoxLayout *m_rows;
    QWidget *m_rowsContent = nullptr;
    QList<ReliabilityRunSummary> m_shownRuns;
    bool m_drawn = false;
};
