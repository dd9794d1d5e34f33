#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "call/call.h"
#include "kit/tone.h"

class ToneSquare;
class CallCardSource;
class CallLog;
class DirectedText;
class QLabel;
class QStackedLayout;

// One line of the transcript: the speaker's badge and name over what was said, in the
// interface's direction.
class VoiceTranscriptRow final : public QWidget
{
    Q_OBJECT
public:
    explicit VoiceTranscriptRow(QWidget *parent = nullptr);

    void setLine(const Call::Line &line);
    const Call::Line &line() const { return m_line; }
    QString title() const { return title(m_line.role); }
    // What the text block shows: the text, or the receiving note while it is empty.
    QString shown() const;

    // By the role word, exactly: "user", "tool", and the agent for every other word.
    static QString title(const QString &role);
    static QString symbol(const QString &role);
    static Tone tone(const QString &role);

private:
    Call::Line m_line;
    ToneSquare *m_badge;
    QLabel *m_title;
    DirectedText *m_text;
};

// The written record of the call: what the user said, what the agent answered and the task
// results that came back, following the line that is still being spoken.
class CallConsole final : public QWidget
{
    Q_OBJECT
public:
    explicit CallConsole(CallCardSource *source, QWidget *parent = nullptr);

    CallLog *log() const { return m_log; }

private:
    void render();

    QPointer<CallCardSource> m_source;
    QList<Call::Line> m_lines;
    QLabel *m_count;
    QStackedLayout *m_body;
    QWidget *m_empty;
    CallLog *m_log;
};
