#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include "call/call.h"
#include "kit/card.h"
#include "kit/tone.h"

class ToneSquare;
class CallLog;
class DirectedText;
class QLabel;
class SymbolView;

// One event of a handed-on task: its kind tag and clock time over its text, left to right in
// every language.
class VoiceTaskEventRow final : public QWidget
{
    Q_OBJECT
public:
    explicit VoiceTaskEventRow(QWidget *parent = nullptr);

    void setEvent(const Call::Event &event);
    const Call::Event &event() const { return m_event; }
    QString tag() const { return tag(m_event.phase); }

    // The label of an event kind, the same words in every language; the comparison is exact.
    static QString tag(const QString &phase);
    static Tone tagTone(const QString &phase);

private:
    Call::Event m_event;
    QLabel *m_tag;
    QLabel *m_time;
    DirectedText *m_text;
};

// One task that the call handed on: its title and phase, a log of its events that keeps the
// newest in view, and once it ended its result with a way to the full task page.
class VoiceTaskTerminal final : public Card
{
    Q_OBJECT
public:
    explicit VoiceTaskTerminal(QWidget *parent = nullptr);

    void setStep(const Call::Step &step);
    const Call::Step &step() const { return m_step; }
    CallLog *log() const { return m_log; }

    // Pink for "failed", green for "done", the skin's accent for every other word (exact).
    static Tone stateTone(const QString &state);
    // The task page's id: "p-" and "w-" ids as they are, any other gains "p-".
    static QString taskPageId(const QString &taskID);

Q_SIGNALS:
    // The result link was used; the page was pushed onto the nearest page stack when there is one.
    void taskOpened(const QString &pageId);

private:
    void openTask();

    Call::Step m_step;
    bool m_filled = false;
    ToneSquare *m_icon;
    SymbolView *m_symbol;
    QLabel *m_title;
    QLabel *m_phase;
    QLabel *m_count;
    CallLog *m_log;
    DirectedText *m_detail;
    QAbstractButton *m_link;
};
