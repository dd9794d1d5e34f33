/*
 * Shows the call's transcript, or a placeholder while it has no lines. CallConsole keeps its own
 * copy of the source's lines; on a change it compares the two lists, then does nothing, refills
 * the last row or reloads the whole log. The log's row callbacks read that copy, so it has to be
 * replaced before the log is told to refresh or reload. Row widgets are reused for other lines, so
 * a VoiceTranscriptRow redraws its badge and name when the role differs.
 */
#include "call/call_console.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "call/call_card_source.h"
#include "call/call_log.h"
#include "call/tone_square.h"
#include "core/lang.h"
#include "kit/card.h"
#include "kit/directed_text.h"
#include "kit/ink.h"
#include "kit/skin.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

VoiceTranscriptRow::VoiceTranscriptRow(QWidget *parent)
    : QWidget(parent)
    , m_badge(new ToneSquare(28, 8, 0.09)) // the speaker's symbol on its colour at 9 %
    , m_title(new QLabel)
    , m_text(new DirectedText)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(10);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(5);
    m_title->setFont(TextStyle::semibold(TextStyle::caption()));
    m_text->setFont(TextStyle::subheadline());
    m_text->setTone([] { return Skins::current().text; });
    texts->addWidget(m_title);
    texts->addWidget(m_text);
    row->addWidget(m_badge, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
}

void VoiceTranscriptRow::setLine(const Call::Line &line)
{
    // A row that was never filled still has an empty title. Without that test, a first line whose
    // role equals the default one would count as the same role and leave the badge and name blank.
    // While a line streams its role stays put, so just the text is set again.
    const bool sameRole = m_line.role == line.role && !m_title->text().isEmpty();
    m_line = line;
    if (!sameRole) {
        m_badge->setTone(tone(line.role));
        m_badge->setSymbol(symbol(line.role), 12);
        m_title->setText(title(line.role));
        Tint::text(m_title, tone(line.role));
    }
    m_text->setRaw(shown());
}

QString VoiceTranscriptRow::shown() const
{
    if (!m_line.text.isEmpty())
        return m_line.text;
    return L::t(u"קולט את הדיבור…"_s, u"Receiving your speech…"_s, u"Слушаю вашу речь…"_s);
}

QString VoiceTranscriptRow::title(const QString &role)
{
    if (role == u"user"_s)
        return L::t(u"אתה"_s, u"You"_s, u"Вы"_s);
    if (role == u"tool"_s)
        return L::t(u"תוצאת משימה"_s, u"Task result"_s, u"Результат задачи"_s);
    return u"Palivondra"_s;
}

QString VoiceTranscriptRow::symbol(const QString &role)
{
    if (role == u"user"_s)
        return u"person.fill"_s;
    if (role == u"tool"_s)
        return u"checkmark"_s;
    return u"waveform"_s;
}

Tone VoiceTranscriptRow::tone(const QString &role)
{
    if (role == u"user"_s)
        return Skins::current().accent;
    if (role == u"tool"_s)
        return Ink::green();
    return Skins::current().text;
}

CallConsole::CallConsole(CallCardSource *source, QWidget *parent)
    : QWidget(parent)
    , m_source(source)
    , m_count(new QLabel)
    , m_empty(new QWidget)
{
    setObjectName(u"voice.console"_s);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(u"Palivondra Voice"_s);
    title->setFont(TextStyle::headline());
    Tint::text(title, &Skin::text);
    m_count->setObjectName(u"voice.console.count"_s);
    m_count->setFont(TextStyle::monospaced(TextStyle::caption()));
    Tint::text(m_count, &Skin::dim);
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(m_count);
    stack->addLayout(header);

    auto *card = new Card;
    auto *body = new QWidget;
    m_body = new QStackedLayout(body);
    card->add(body);
    stack->addWidget(card);

    auto *empty = new QVBoxLayout(m_empty);
    m_empty->setObjectName(u"voice.console.empty"_s);
    empty->setContentsMargins(0, 22, 0, 22);
    empty->setSpacing(10);
    auto *bubble = new SymbolView(u"text.bubble"_s, 22, [] { return Skins::current().accent; });
    auto *starts = new QLabel(L::t(
        u"כאן מתחילה השיחה שלנו"_s, u"Our conversation starts here"_s, u"Здесь начинается наш разговор"_s));
    starts->setFont(TextStyle::weighted(TextStyle::subheadline(), QFont::Medium));
    starts->setAlignment(Qt::AlignCenter);
    Tint::text(starts, &Skin::text);
    auto *stays = new QLabel(L::t(u"השיחה ותוצאות המשימות נשארות כאן, בנפרד מהצ׳אט הרגיל."_s,
        u"Your conversation and task results stay here, separate from Chat."_s,
        u"Разговор и результаты задач остаются здесь, отдельно от чата."_s));
    stays->setFont(TextStyle::caption());
    stays->setAlignment(Qt::AlignCenter);
    stays->setWordWrap(true);
    Tint::text(stays, &Skin::dim);
    empty->addWidget(bubble, 0, Qt::AlignHCenter);
    empty->addWidget(starts);
    empty->addWidget(stays);
    m_body->addWidget(m_empty);

    // The callbacks read m_lines at the moment they are called, so a row number is valid only
    // while the log and m_lines agree on the count.
    CallLogRows rows;
    rows.count = [this] { return int(m_lines.size()); };
    rows.key = [this](int row) { return m_lines.at(row).id; };
    // Role and text both enter the hash, as measured heights are looked up by it. The id stays out
    // because it already serves as the key.
    rows.hash = [this](int row) { return qHash(m_lines.at(row).text) ^ qHash(m_lines.at(row).role); };
    rows.fill = [this](int row, QWidget *reused, QWidget *parent) -> QWidget * {
        // Reused widgets were made by this same callback earlier, so the static cast holds.
        auto *line = reused ? static_cast<VoiceTranscriptRow *>(reused) : new VoiceTranscriptRow(parent);
        line->setLine(m_lines.at(row));
        return line;
    };
    m_log = new CallLog(std::move(rows), 14, 0);
    m_log->setObjectName(u"voice.console.transcript"_s);
    m_log->setBoxHeight(320);
    m_body->addWidget(m_log);

    auto *foot = new QHBoxLayout;
    foot->setSpacing(6);
    auto *branch = new SymbolView(u"arrow.triangle.branch"_s, 11, [] { return Skins::current().dim; });
    auto *note = new QLabel(L::t(u"המשימות ממשיכות לעבוד גם בזמן השיחה."_s,
        u"Your tasks keep moving while we talk."_s, u"Задачи выполняются, пока мы говорим."_s));
    note->setFont(TextStyle::caption2());
    Tint::text(note, &Skin::dim);
    foot->addWidget(branch);
    foot->addWidget(note, 1);
    stack->addLayout(foot);

    connect(source, &CallCardSource::changed, this, &CallConsole::render);
    // Lines present before the connection raise no signal here, so the first fill is done by hand
    // in render()'s order: copy, choose the page, reload, then jump to the end.
    m_lines = source->state().lines;
    m_count->setText(QString::number(m_lines.size()));
    m_body->setCurrentWidget(m_lines.isEmpty() ? m_empty : static_cast<QWidget *>(m_log));
    m_log->reload();
    if (!m_lines.isEmpty())
        m_log->scrollToEnd(false);
}

void CallConsole::render()
{
    // The QPointer turns null once the source is destroyed.
    if (!m_source)
        return;
    const QList<Call::Line> &lines = m_source->state().lines;
    // A change that leaves the transcript equal ends here, so neither the rows nor the scroll
    // position are touched.
    if (lines == m_lines)
        return;
    const bool wasEmpty = m_lines.isEmpty();
    // Copied before m_lines is replaced; the comparison at the end needs the old text to tell
    // whether the last line grew.
    const QString lastBefore = wasEmpty ? QString() : m_lines.last().text;
    // Only the growing last line changed: refill that row alone.
    bool onlyLast = !wasEmpty && lines.size() == m_lines.size();
    // Compares all lines but the last and stops at the first difference. With three lines it
    // checks 0 and 1; with one line it checks nothing and the id test below decides alone.
    for (qsizetype i = 0; onlyLast && i + 1 < lines.size(); ++i)
        onlyLast = lines.at(i) == m_lines.at(i);
    // The same id means the same row with new content. A list that lost its first line and gained
    // a new last one also keeps its size, but then the shifted lines or this id differ and the log
    // is reloaded.
    onlyLast = onlyLast && lines.last().id == m_lines.last().id;
    m_lines = lines;
    m_count->setText(QString::number(m_lines.size()));
    if (m_lines.isEmpty()) {
        m_body->setCurrentWidget(m_empty);
        m_log->reload();
        return;
    }
    m_body->setCurrentWidget(m_log);
    if (onlyLast)
        m_log->refresh(int(m_lines.size()) - 1, int(m_lines.size()) - 1);
    else
        m_log->reload();
    // A transcript shown anew starts at its end; after that it follows the last line's text.
    if (wasEmpty)
        m_log->scrollToEnd(false);
    else if (m_lines.last().text != lastBefore)
        m_log->scrollToEnd(true);
}
