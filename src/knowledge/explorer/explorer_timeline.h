#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <stop_token>

#include <QCoroTask>

#include "kit/tone.h"
#include "knowledge/graph/knowledge_records.h"

// The explorer's playback clock: ticks every half second of app time for as long as it runs,
// whether growth is playing or not, so that pressing play never restarts it. It runs on the app
// clock so tests can speed it up.
class ExplorerTimeline final : public QObject
{
    Q_OBJECT
public:
    static constexpr double interval = 0.5;

    explicit ExplorerTimeline(QObject *parent = nullptr);
    ~ExplorerTimeline() override;

    // Starts ticking; a running clock goes on as it is.
    void start();
    void stop();
    bool running() const { return m_running; }

    // One entry of the colour key: what a colour means for a graph.
    struct KeyEntry
    {
        QString label;
        Tone tone;
    };
    // The three entries of a source's key, in the order they are shown.
    static QList<KeyEntry> key(KnowledgeSource source);

    static QString playText();
    static QString pauseText();
    // The date label at Latest, and the button's text (they differ in Hebrew).
    static QString latestLabel();
    static QString latestButton();
    static QString growthDate();
    // Shown while the app's reduce-motion setting is on.
    static QString reduceMotionHint();

Q_SIGNALS:
    void ticked();

private:
    static QCoro::Task<> run(QPointer<ExplorerTimeline> self, std::stop_token stop);

    std::stop_source m_stop;
    bool m_running = false;
};
