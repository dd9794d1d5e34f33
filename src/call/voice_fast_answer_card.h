#pragma once

#include <QString>

#include "call/call.h"
#include "kit/card.h"
#include "kit/tone.h"

class ToneSquare;
class FastAnswerText;
class FastBadge;
class FastSources;
class QLabel;
class Spinner;

// One earlier fast answer of the call, in short: the question, how it ended, the answer, its
// sources and which model answered how fast.
class VoiceFastAnswerCard final : public Card
{
    Q_OBJECT
public:
    explicit VoiceFastAnswerCard(QWidget *parent = nullptr);

    void setAnswer(const Call::FastAnswer &answer);
    const Call::FastAnswer &answer() const { return m_answer; }

    // By the state word, exactly; any word not known reads as checking.
    static QString phase(const QString &state);
    static Tone phaseTone(const QString &state);
    // "low" and "medium" only; every other word is no text.
    static QString effort(const QString &effort);
    // Model, "Fast", effort and latency, the empty parts left out.
    static QString badge(const Call::FastAnswer &answer);

private:
    Call::FastAnswer m_answer;
    bool m_filled = false;
    ToneSquare *m_icon;
    QLabel *m_query;
    QLabel *m_phase;
    Spinner *m_spinner;
    FastAnswerText *m_text;
    QLabel *m_error;
    FastSources *m_sources;
    FastBadge *m_badge;
};
