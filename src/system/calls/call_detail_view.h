#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

#include "net/act.h"
#include "system/calls/call_player.h"
#include "system/calls/calls_record.h"
#include "system/calls/calls_sheets.h"

class QDialog;
class QLabel;
class Screen;
class SymbolButton;
class ThinBar;
class ToneButton;

// One recorded call as the list handed it over (it is not reloaded): kind, status, time and
// length, a player for its recording, a call-back for Israeli numbers, the service's error with
// a retry, the summary and the transcript. Leaving it stops the sound.
class CallDetailView final : public QWidget
{
    Q_OBJECT
public:
    // `from`: the caller id clients see, for the call-back and the dial sheet.
    CallDetailView(CallsPayload::Row call, QString from, QWidget *parent = nullptr);
    ~CallDetailView() override;

    const CallsPayload::Row &call() const { return m_call; }
    const CallPlayer &player() const { return m_player; }
    const Act &act() const { return m_act; }
    bool retried() const { return m_retried; }
    const std::optional<DialTarget> &dialing() const { return m_dial; }

    void retry();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *makeMainCard();
    QWidget *makeErrorCard();
    void renderPlayer();
    void renderRetry();
    void callBack();
    void setRetried(bool retried);

    CallsPayload::Row m_call;
    QString m_from;
    CallPlayer m_player;
    Act m_act;
    bool m_retried = false;
    std::optional<DialTarget> m_dial;
    QPointer<QDialog> m_dialSheet;

    Screen *m_screen;
    SymbolButton *m_play = nullptr;
    ThinBar *m_bar = nullptr;
    QLabel *m_line = nullptr;
    ToneButton *m_retry = nullptr;
};
