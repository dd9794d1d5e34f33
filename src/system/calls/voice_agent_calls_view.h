#pragma once

#include <QPointer>
#include <QWidget>

#include "net/feed.h"
#include "system/calls/calls_record.h"

class Placeholder;
class QVBoxLayout;

// The calls the voice agent placed, from the voice agent page's own feed (no loader of its own);
// a row opens the call's detail.
class VoiceAgentCallsView final : public QWidget
{
    Q_OBJECT
public:
    explicit VoiceAgentCallsView(Feed<CallsPayload> &feed, QWidget *parent = nullptr);

    const QList<CallsPayload::Row> &calls() const { return m_calls; }
    void open(const CallsPayload::Row &row);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();

    QPointer<Feed<CallsPayload>> m_feed;
    QList<CallsPayload::Row> m_calls;
    bool m_built = false;
    Placeholder *m_empty;
    QVBoxLayout *m_rows;
};
