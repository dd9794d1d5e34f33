#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <functional>

#include "call/call.h"
#include "call/voice_interruption_controls.h"
#include "kit/tone.h"

class CallRoutePicker;
class ClampedText;
class QLabel;
class VoiceInterruptionControls;

// A rounded, filled button of the call: a symbol with its caption beside it (the main button) or
// under it (the mute button), drawn at an opacity of its own.
class CallTileButton final : public QAbstractButton
{
public:
    struct Look
    {
        QString symbol;
        int symbolSize = 17;
        QFont font;
        std::function<Tone()> ink;
        std::function<Tone()> fill;
        double opacity = 1;
        bool stacked = false; // the caption under the symbol
        bool operator==(const Look &) const = delete;
    };
    explicit CallTileButton(QWidget *parent = nullptr);
    void setLook(Look look);
    const Look &look() const { return m_look; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_look;
};

// The call's controls: its state, start or end and mute, what the agent heard, the route picker
// and the interruption threshold, and the engine's failure, availability and notice lines. It
// keeps no state: every change of the call draws it again.
class CallCommandCard final : public QWidget
{
    Q_OBJECT
public:
    explicit CallCommandCard(Call &call, QWidget *parent = nullptr);

    // Start needs the account available and time left; a live call can always be ended while
    // the account stays available.
    static bool mainEnabled(const Call::State &state);
    static double mainOpacity(const Call::State &state);
    static QString voiceLabel(const QString &provider, const QString &voice);
    static QString subtitle(const Call::State &state, const QString &languageLabel);
    // Empty when the note is not shown.
    static QString unavailableNote(const Call::State &state);

    CallTileButton *mainButton() const { return m_main; }
    CallTileButton *muteButton() const { return m_mute; }
    CallRoutePicker *routePicker() const { return m_routes; }
    VoiceInterruptionControls *interruption() const { return m_interruption; }
    VoiceInterruptionControls::Reading reading() const;

private:
    void render();
    void pressMain();

    Call &m_call;
    QWidget *m_tile;
    QLabel *m_status;
    QLabel *m_subtitle;
    QWidget *m_dot;
    QWidget *m_webSearch;
    QWidget *m_heardBox;
    ClampedText *m_heard;
    CallTileButton *m_main;
    CallTileButton *m_mute;
    CallRoutePicker *m_routes;
    VoiceInterruptionControls *m_interruption;
    QLabel *m_failure;
    QLabel *m_unavailable;
    QLabel *m_notice;
};
