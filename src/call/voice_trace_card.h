#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include "call/call.h"
#include "kit/card.h"
#include "kit/tone.h"

class CallCardSource;
class CallLog;
class QLabel;
class QVariantAnimation;
class SymbolButton;

// One line of the activity trace: clock time, kind dot and text, left to right in every language.
class VoiceTraceRow final : public QWidget
{
    Q_OBJECT
public:
    explicit VoiceTraceRow(QWidget *parent = nullptr);

    void setEvent(const Call::Event &event);
    const Call::Event &event() const { return m_event; }

    // Amber for exactly "WARN", the skin's accent for every other word.
    static Tone dotTone(const QString &phase);
    // 09:41:07, whatever the locale's clock convention.
    static QString clock(const QDateTime &time);

private:
    Call::Event m_event;
    QLabel *m_time;
    QWidget *m_dot;
    QLabel *m_text;
};

// The call's live activity: a count, a fold button and the trace as a small terminal that keeps
// its newest line in view while events arrive.
class VoiceTraceCard final : public Card
{
    Q_OBJECT
public:
    explicit VoiceTraceCard(CallCardSource *source, QWidget *parent = nullptr);

    bool showTrace() const { return m_showTrace; }
    void setShowTrace(bool show);
    CallLog *log() const { return m_log; }

private:
    void render();
    // Eased over 0.18 s when the user folds it, unless motion is reduced.
    void fold(bool show, bool animated);
    int boxHeight() const;

    QPointer<CallCardSource> m_source;
    QList<Call::Event> m_trace;
    bool m_showTrace = true;
    QLabel *m_count;
    SymbolButton *m_fold;
    QLabel *m_placeholder;
    CallLog *m_log;
    QVariantAnimation *m_foldEase;
};
