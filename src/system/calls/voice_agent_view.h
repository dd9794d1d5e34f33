#pragma once

#include <QPointer>
#include <QWidget>

#include "net/feed.h"
#include "system/calls/calls_record.h"
#include "system/calls/voice_agent_chat.h"

class Screen;

// The page the shell shows for the voice agent: the agent project's chat with its dialer form
// once the calls page names the project, else the bare titled frame. Its one feed of webapi/calls
// polls every 4 s while shown and is shared with the form and the call history.
class VoiceAgentView final : public QWidget
{
    Q_OBJECT
public:
    static constexpr double pollEvery = 4;

    explicit VoiceAgentView(QWidget *parent = nullptr);

    const Feed<CallsPayload> &feed() const { return m_feed; }
    VoiceAgentChat *chat() const { return m_chat; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void render();

    Feed<CallsPayload> m_feed;
    Screen *m_frame;
    QPointer<VoiceAgentChat> m_chat;
    int m_shows = 0;
};
