/*
 * Shows one fast answer as a card whose widgets are built once in the constructor and refilled by
 * setAnswer. The state word drives the icon tone, the status line and the spinner together, while
 * the static helpers turn state, effort and latency into text without touching the widgets. The
 * last answer is kept, so a repeat of it costs nothing.
 */
#include "call/voice_fast_answer_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "call/fast_answer_parts.h"
#include "call/tone_square.h"
#include "core/lang.h"
#include "core/numbers.h"
#include "kit/ink.h"
#include "kit/skin.h"
#include "kit/skins.h"
#include "kit/spinner.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

VoiceFastAnswerCard::VoiceFastAnswerCard(QWidget *parent)
    : Card(parent)
    , m_icon(new ToneSquare(36, 10, 0.12)) // the bolt in its tone on the tone at 12 %
    , m_query(new QLabel)
    , m_phase(new QLabel)
    , m_spinner(new Spinner(14))
    , m_text(new FastAnswerText)
    , m_error(new QLabel)
    , m_sources(new FastSources([] { return Skins::current().accent; }))
    , m_badge(new FastBadge)
{
    m_icon->setSymbol(u"bolt.fill"_s, 16);
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_query->setFont(TextStyle::semibold(TextStyle::subheadline()));
    m_query->setWordWrap(true);
    // Plain text keeps markup in a question visible as typed instead of being rendered.
    m_query->setTextFormat(Qt::PlainText);
    Tint::text(m_query, &Skin::text);
    m_phase->setFont(TextStyle::caption());
    texts->addWidget(m_query);
    texts->addWidget(m_phase);
    header->addWidget(m_icon, 0, Qt::AlignTop);
    header->addLayout(texts, 1);
    header->addWidget(m_spinner, 0, Qt::AlignTop);
    content()->addLayout(header);

    m_text->setFont(TextStyle::subheadline());
    Tint::text(m_text, &Skin::text);
    content()->addWidget(m_text);
    m_error->setFont(TextStyle::caption());
    m_error->setWordWrap(true);
    m_error->setTextFormat(Qt::PlainText);
    Tint::text(m_error, &Skin::dim);
    content()->addWidget(m_error);
    content()->addWidget(m_sources);
    content()->addWidget(m_badge, 0, Qt::AlignLeading);
}

void VoiceFastAnswerCard::setAnswer(const Call::FastAnswer &answer)
{
    // The flag matters for the first call: an answer equal to the default-constructed m_answer
    // would otherwise be skipped, leaving the labels and object names unset.
    if (m_filled && answer == m_answer)
        return;
    m_filled = true;
    m_answer = answer;
    setObjectName(u"voice.fast."_s + answer.id);
    const Tone tone = phaseTone(answer.state);
    m_icon->setTone(tone);
    m_query->setText(answer.query);
    m_phase->setText(phase(answer.state));
    m_phase->setObjectName(u"voice.fast.status."_s + answer.id);
    Tint::text(m_phase, tone);
    // The spinner wants the exact word "running". A state that phase() doesn't know also reads as
    // checking, but stands without a spinner.
    m_spinner->setVisible(answer.state == u"running"_s);
    m_text->setAnswer(answer.answer);
    // Only a shown answer answers to its name.
    m_text->setObjectName(answer.answer.isEmpty() ? QString() : u"voice.fast.answer."_s + answer.id);
    m_text->setVisible(!answer.answer.isEmpty());
    m_error->setText(answer.error);
    // The error needs a failed state and no answer text, so a failure that still carries an answer
    // shows the answer alone.
    m_error->setVisible(answer.answer.isEmpty() && answer.state == u"failed"_s && !answer.error.isEmpty());
    m_sources->setSources(answer.sources);
    m_badge->setObjectName(u"voice.fast.badge."_s + answer.id);
    m_badge->setText(badge(answer));
}

QString VoiceFastAnswerCard::phase(const QString &state)
{
    if (state == u"done"_s)
        return L::t(u"נענה"_s, u"Answered"_s, u"Отвечено"_s);
    if (state == u"agent"_s)
        return L::t(u"הועבר לסוכן של פליבונדרה"_s, u"Handed to a Palivondra sub-agent"_s,
            u"Передано субагенту Palivondra"_s);
    if (state == u"failed"_s)
        return L::t(u"לא התקבלה תשובה מאומתת"_s, u"No verified answer"_s, u"Нет проверенного ответа"_s);
    return L::t(u"בודק…"_s, u"Checking…"_s, u"Проверяю…"_s);
}

Tone VoiceFastAnswerCard::phaseTone(const QString &state)
{
    if (state == u"done"_s)
        return Ink::amber();
    if (state == u"failed"_s)
        return Ink::pink();
    // "agent", "running" and unknown words share the accent.
    return Skins::current().accent;
}

QString VoiceFastAnswerCard::effort(const QString &effort)
{
    if (effort == u"low"_s)
        return L::t(u"חשיבה נמוכה"_s, u"low effort"_s, u"низкое усилие"_s);
    if (effort == u"medium"_s)
        return L::t(u"חשיבה בינונית"_s, u"medium effort"_s, u"среднее усилие"_s);
    return {};
}

QString VoiceFastAnswerCard::badge(const Call::FastAnswer &answer)
{
    // The order here is the order on the badge. An effort other than "low" or "medium" puts in an
    // empty string, taken out below.
    QStringList parts {FastAnswerParts::modelLabel(answer.model), L::t(u"מהיר"_s, u"Fast"_s, u"Быстро"_s),
        effort(answer.effort)};
    // A latency of zero or less is left off. 1840 ms is divided to 1.84 and reads as 1.8 with the
    // unit.
    if (answer.latencyMS > 0)
        parts.append(
            Numbers::format("%.1f", answer.latencyMS / 1000.0) + u' ' + L::t(u"שנ׳"_s, u"s"_s, u"с"_s));
    // QString counts null and empty as equal, so this drops both kinds. Left in, an empty part
    // would put two separators side by side.
    parts.removeAll(QString());
    return FastAnswerParts::badgeLead() + parts.join(u" · "_s);
}
