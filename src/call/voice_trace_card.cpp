/*
 * Shows the call's activity trace as a foldable log with a running count. The card keeps its own
 * copy of the source's trace, and the callbacks given to CallLog read that copy, so render()
 * replaces it before calling reload(). The source's changed signal leads to render() and the
 * button to fold(); both take the log's height from boxHeight(). While a fold eases, the animation
 * owns that height and render() leaves it alone until the finished handler sets it.
 */
#include "call/voice_trace_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "call/call_card_source.h"
#include "call/call_log.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "kit/motion.h"
#include "kit/skin.h"
#include "kit/skins.h"
#include "kit/symbol_button.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_dot.h"

using namespace Qt::StringLiterals;

VoiceTraceRow::VoiceTraceRow(QWidget *parent)
    : QWidget(parent)
    , m_time(new QLabel)
    , m_dot(new ToneDot(4, {}, 5)) // on the first text line
    , m_text(new QLabel)
{
    setLayoutDirection(Qt::LeftToRight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 5, 0, 5);
    row->setSpacing(8);
    m_time->setFont(TextStyle::monospaced(TextStyle::system(10, QFont::Medium)));
    m_time->setFixedWidth(54);
    m_time->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    Tint::text(m_time, &Skin::faint);
    m_text->setFont(TextStyle::monospaced(TextStyle::system(11, QFont::Medium)));
    // Characters that look like markup appear as written instead of being parsed as rich text.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Tint::text(m_text, &Skin::dim);
    row->addWidget(m_time, 0, Qt::AlignTop);
    row->addWidget(m_dot, 0, Qt::AlignTop);
    row->addWidget(m_text, 1);
}

void VoiceTraceRow::setEvent(const Call::Event &event)
{
    m_event = event;
    m_time->setText(clock(event.time));
    // The field is declared as a plain QWidget, but the constructor fills it with a ToneDot, which
    // is what makes this cast valid. Change both together.
    static_cast<ToneDot *>(m_dot)->setTone(dotTone(event.phase));
    m_text->setText(event.text);
}

Tone VoiceTraceRow::dotTone(const QString &phase)
{
    return phase == u"WARN"_s ? Ink::amber() : Skins::current().accent;
}

QString VoiceTraceRow::clock(const QDateTime &time)
{
    // Converts to the machine's zone first: 07:41:07 UTC reads 09:41:07 at UTC+2. An invalid time
    // gives an empty string.
    return time.toLocalTime().toString(u"HH:mm:ss"_s);
}

VoiceTraceCard::VoiceTraceCard(CallCardSource *source, QWidget *parent)
    : Card(parent)
    , m_source(source)
    , m_count(new QLabel)
    , m_fold(new SymbolButton(u"chevron.up"_s, 12, [] { return Skins::current().text; }))
    , m_placeholder(new QLabel)
    , m_foldEase(new QVariantAnimation(this))
{
    setObjectName(u"voice.trace"_s);
    content()->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *symbol = new SymbolView(u"waveform.path"_s, 16, [] { return Skins::current().text; });
    auto *title = new QLabel(L::t(u"פעילות חיה"_s, u"Live activity"_s, u"Живая активность"_s));
    title->setFont(TextStyle::semibold(TextStyle::subheadline()));
    Tint::text(title, &Skin::text);
    m_count->setObjectName(u"voice.trace.count"_s);
    m_count->setFont(TextStyle::monospaced(TextStyle::caption()));
    Tint::text(m_count, &Skin::dim);
    m_fold->setObjectName(u"voice.trace.toggle"_s);
    header->addWidget(symbol);
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(m_count);
    header->addWidget(m_fold);
    content()->addLayout(header);

    CallLogRows rows;
    rows.count = [this] { return int(m_trace.size()); };
    rows.key = [this](int row) { return m_trace.at(row).id; };
    rows.hash = [this](int row) { return qHash(m_trace.at(row).text); };
    // The cast relies on CallLog handing back only widgets that this callback made. setEvent()
    // overwrites both labels and the dot, so nothing of the former event stays on a reused row.
    rows.fill = [this](int row, QWidget *reused, QWidget *parent) -> QWidget * {
        auto *line = reused ? static_cast<VoiceTraceRow *>(reused) : new VoiceTraceRow(parent);
        line->setEvent(m_trace.at(row));
        return line;
    };
    m_log = new CallLog(std::move(rows), 2, 10);
    m_log->setObjectName(u"voice.trace.terminal"_s);
    m_placeholder->setText(
        L::t(u"הפעילות תופיע כאן כשהשיחה תתחיל."_s, u"Activity appears here when the conversation starts."_s,
            u"Активность появится, когда начнётся разговор."_s));
    m_placeholder->setObjectName(u"voice.trace.placeholder"_s);
    m_placeholder->setFont(TextStyle::caption());
    m_placeholder->setWordWrap(true);
    m_placeholder->setContentsMargins(0, 10, 0, 10);
    Tint::text(m_placeholder, &Skin::dim);
    m_log->setHead(m_placeholder);
    content()->addWidget(m_log);

    m_foldEase->setDuration(180);
    m_foldEase->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_foldEase, &QVariantAnimation::valueChanged, this,
        [this](const QVariant &value) { m_log->setMaximumHeight(value.toInt()); });
    // Hiding waits for the end of the ease, so the log stays on screen while it shrinks. An ease
    // cut short by stop() does not emit finished, so this runs for the last fold only.
    connect(m_foldEase, &QVariantAnimation::finished, this, [this] {
        m_log->setVisible(m_showTrace);
        m_log->setBoxHeight(boxHeight());
    });
    connect(m_fold, &QAbstractButton::clicked, this, [this] { fold(!m_showTrace, true); });
    connect(source, &CallCardSource::changed, this, &VoiceTraceCard::render);
    // The source must not be null here, whereas render() allows for its later destruction. The
    // state is copied now because the signal reports only later changes.
    m_trace = source->state().trace;
    m_count->setText(QString::number(m_trace.size()));
    m_placeholder->setVisible(m_trace.isEmpty());
    m_log->setBoxHeight(m_trace.isEmpty() ? 64 : 180);
    m_log->reload();
    // Going through fold() also gives the button its first accessible name.
    setShowTrace(true);
}

void VoiceTraceCard::setShowTrace(bool show)
{
    fold(show, false);
}

int VoiceTraceCard::boxHeight() const
{
    // One event already gets the full 180; only the placeholder on its own is given 64.
    return m_trace.isEmpty() ? 64 : 180;
}

void VoiceTraceCard::fold(bool show, bool animated)
{
    // Set before anything else because the finished handler and render() read it to decide on
    // visibility and scrolling.
    m_showTrace = show;
    m_fold->setSymbol(show ? u"chevron.up"_s : u"chevron.down"_s, [] { return Skins::current().text; });
    m_fold->setAccessibleName(show ? u"Hide activity"_s : u"Show activity"_s);
    m_foldEase->stop();
    // A card that is not on screen has nothing to ease, so it takes its final state at once. The
    // box height is set here too, since an ease that was just stopped may have left a partial
    // maximum.
    if (!animated || Motion::reduced() || !isVisible()) {
        m_log->setBoxHeight(boxHeight());
        m_log->setVisible(show);
        if (show)
            m_log->scrollToStart();
        return;
    }
    // The box eases open or shut; its rows keep their place inside it.
    const int from = m_log->isVisible() ? m_log->height() : 0;
    // A minimum above the eased maximum would hold the box open, so it goes first.
    m_log->setMinimumHeight(0);
    // Set before show(), so an opening log starts at 0 instead of flashing at full height.
    m_log->setMaximumHeight(from);
    if (show) {
        m_log->show();
        m_log->scrollToStart();
    }
    // Starting from the current height lets a click in mid-ease turn the movement round: a box
    // caught at 90 while closing grows from 90 to 180 without a jump.
    m_foldEase->setStartValue(from);
    m_foldEase->setEndValue(show ? boxHeight() : 0);
    m_foldEase->start();
}

void VoiceTraceCard::render()
{
    if (!m_source)
        return;
    const QList<Call::Event> &trace = m_source->state().trace;
    // A signal that leaves the trace equal ends here, without a reload or a scroll.
    if (trace == m_trace)
        return;
    const qsizetype before = m_trace.size();
    m_trace = trace;
    m_count->setText(QString::number(m_trace.size()));
    m_placeholder->setVisible(m_trace.isEmpty());
    // If the first event arrives while an empty log is opening, the ease still ends at 64, and its
    // finished handler then applies 180.
    if (m_foldEase->state() != QAbstractAnimation::Running)
        m_log->setBoxHeight(boxHeight());
    m_log->reload();
    // Counts only: once the engine's cap holds the count, newer events replace older ones unseen.
    if (m_trace.size() != before && m_showTrace)
        m_log->scrollToEnd(true);
}
