/*
 * Builds the context, timeline and versions cards from a learning-loop reply, along with the small
 * wording rules they share with the chart of scores. The two plain cards are built once per call
 * from the reply they are given. The versions card is a lasting widget: it stores the reply,
 * rebuilds its body when a different one arrives, and keeps the open rows in a set outside that
 * body. A click on a row flips its entry in the set and then tells the column which rows changed.
 * The list rows read from a shared copy of the reply, counted from its end.
 */
#include "decisions/system/loop_history.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <functional>

#include "core/lang.h"
#include "core/loop_text.h"
#include "decisions/cards/loop_lines.h"
#include "decisions/system/learning_loop_detail.h"
#include "decisions/system/loop_rows.h"
#include "kit/card.h"
#include "kit/divider.h"
#include "kit/ink.h"
#include "kit/lazy_column.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/whole_button.h"
#include "kit/written_text.h"

using namespace Qt::StringLiterals;

namespace loop_history {

constexpr int historyMarkGap = 4;

const QString historyDot = u" · "_s;

// Hands back the label it was given, so a call can wrap the making of a label inside addWidget.
QLabel *selectable(QLabel *label)
{
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A long text to read and select whole (a version's instructions may be 100 KB): laid out once
// per width, where a label lays out its whole text again at every measure.
class LoopLongText : public QTextEdit
{
public:
    // With both scroll bars off and the wheel passed on, the text can't be scrolled to a hidden
    // part by those means, so the widget has to stand at its full height. The size methods below
    // see to that.
    LoopLongText(const QString &text, const QFont &font, Tone Skin::*tone)
    {
        setReadOnly(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Comes after setReadOnly, which in Qt resets these flags to mouse selection alone; in the
        // other order selecting by keyboard would be lost.
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
        setFont(font);
        document()->setDocumentMargin(0);
        // The option and the zero margin are set before the text goes in, so the text is laid out
        // with them from the start. Wrapping anywhere as a last resort keeps a long unbroken word
        // within the width, as there is no horizontal scroll bar to reach its end.
        QTextOption option = document()->defaultTextOption();
        option.setAlignment(WrittenText::edge());
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        document()->setDefaultTextOption(option);
        // Plain text on purpose: instructions may hold tags or markup characters, and these have
        // to show as written, not be read as rich text.
        setPlainText(text);
        Tint::text(this, tone);
        // A text edit expands in both directions by default. Preferred lets the height follow the
        // text instead of claiming spare room in the row.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    // Keeps the height of the last width asked for, so repeated measures at one width cost
    // nothing. The cache knows only the width: code that changes the text or font after a measure
    // must also reset m_width, or the old height stays.
    int heightForWidth(int width) const override
    {
        if (width != m_width) {
            m_width = width;
            // Every new width lays the whole text out again: skip the one it has already.
            if (document()->textWidth() != qreal(std::max(1, width)))
                document()->setTextWidth(std::max(1, width));
            // Rounded up, since a height of 40.2 cut to 40 would clip the bottom of the last line.
            m_height = int(std::ceil(document()->size().height()));
        }
        return m_height;
    }
    // Before the widget has a width, 320 stands in for it, so the first hint is a real text height
    // and not that of a column one pixel wide.
    QSize sizeHint() const override { return {320, heightForWidth(width() > 0 ? width() : 320)}; }
    // The least height is the full text height, so a tight layout can't squeeze lines out of
    // sight; the least width of 0 leaves the text free to wrap narrower.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void wheelEvent(QWheelEvent *event) override { event->ignore(); } // the page scrolls, not the text

private:
    mutable int m_width = -1;
    mutable int m_height = 0;
};

// This and the text helpers below pass their strings in one fixed order, Hebrew, English, Russian.
// A swapped pair would compile and show the wrong language.
QString contextTitle()
{
    return L::t(u"הקשר וראיות חדשות"_s, u"Context and new evidence"_s, u"Контекст и новые данные"_s);
}

QString noContext()
{
    return L::t(
        u"עדיין לא נשמר הקשר חדש."_s, u"No new context recorded yet."_s, u"Новый контекст ещё не записан."_s);
}

QString watching()
{
    return L::t(u"RUX מנטר. מערכת 2 תחזור כשהתוצאות ירדו."_s,
        u"RUX is watching. System 2 returns when results drop."_s,
        u"RUX наблюдает. Система 2 вернётся, когда результаты упадут."_s);
}

QString versionsTitle()
{
    return L::t(u"גרסאות והוראות"_s, u"Versions and instructions"_s, u"Версии и инструкции"_s);
}

QString noVersions()
{
    return L::t(
        u"עדיין אין גרסאות שמורות."_s, u"No saved versions yet."_s, u"Сохранённых версий пока нет."_s);
}

QString baseline()
{
    return L::t(u"מדידת בסיס"_s, u"Baseline"_s, u"Базовая оценка"_s);
}

QString best()
{
    return L::t(u"הטובה ביותר"_s, u"Best"_s, u"Лучшая"_s);
}

QString previouslyPromoted()
{
    return L::t(u"אושרה בעבר"_s, u"Previously promoted"_s, u"Ранее принята"_s);
}

QString decisionsLead()
{
    return L::t(u"החלטות: "_s, u"Decisions: "_s, u"Решения: "_s);
}

QString noInstructions()
{
    return L::t(u"לא נשמר טקסט הוראות לגרסה זו."_s, u"No instruction text recorded for this version."_s,
        u"Текст инструкций для этой версии не записан."_s);
}

QString noEvents()
{
    return L::t(
        u"עדיין אין אירועים מתועדים."_s, u"No recorded events yet."_s, u"Записанных событий пока нет."_s);
}

// Both halves are written for each version, whether or not it has the score; the text for a score
// is left to LoopText::score.
QString scoreLine(const LearningLoopPayload::Version &version)
{
    return LoopHistory::scoreWord() + u": "_s + LoopText::score(version.score) + historyDot
        + LoopHistory::holdoutWord() + u": "_s + LoopText::score(version.holdoutScore);
}

// Builds one event from top to bottom and collects the same texts in `spoken`, so the accessible
// name reads in the order seen. A line added to the layout needs its text added there too. The row
// is returned without a parent, for the caller to place.
QWidget *eventRow(const LearningLoopPayload &reply, const LearningLoopPayload::Event &event)
{
    auto *row = new QWidget;
    auto *lines = new QVBoxLayout(row);
    lines->setContentsMargins({});
    lines->setSpacing(3);
    QStringList spoken;
    const QString state = LoopText::state(LoopHistory::eventWord(event));
    QLabel *word = LoopLines::text(state, TextStyle::semibold(TextStyle::subheadline()), &Skin::accent);
    lines->addWidget(word);
    spoken << state;
    if (event.cohortId) {
        const QString set = LearningLoopDetail::evaluationSet(*event.cohortId, reply);
        lines->addWidget(LoopLines::text(set, TextStyle::caption(), &Skin::dim));
        spoken << set;
    }
    // A message that is present but empty is skipped, or it would leave a blank line in the row
    // and an empty item between commas in the spoken name.
    if (event.message && !event.message->isEmpty()) {
        const QString message = LoopText::autoDirection(*event.message);
        lines->addWidget(selectable(LoopLines::text(message, TextStyle::subheadline(), &Skin::text)));
        spoken << message;
    }
    if (event.score) {
        const QString score = LoopHistory::label(event.version) + historyDot + LoopText::score(event.score);
        lines->addWidget(LoopLines::text(score, TextStyle::caption(), &Skin::dim));
        spoken << score;
    }
    const QString at = LoopText::date(event.at);
    lines->addWidget(LoopLines::text(at, TextStyle::caption(), &Skin::dim));
    spoken << at;
    row->setAccessibleName(spoken.join(u", "_s));
    return row;
}

} // namespace loop_history

namespace LoopHistory {

QString scoreWord()
{
    return L::t(u"ציון"_s, u"Score"_s, u"Оценка"_s);
}

QString holdoutWord()
{
    return L::t(u"בדיקת הכללה"_s, u"Holdout"_s, u"Контрольная выборка"_s);
}

QString qualityWord()
{
    return L::t(u"איכות לאורך זמן"_s, u"Quality over time"_s, u"Качество со временем"_s);
}

// A version holds either a number or a name. This form is for reading; rows are matched by
// `value`, so the two must not be mixed when looking one up.
QString label(const LoopVersion &version)
{
    if (const qint64 *number = std::get_if<qint64>(&version.value))
        return u"v"_s + QString::number(*number);
    return std::get<QString>(version.value);
}

// The key of a version's row: the open set, the object names and toggle all use this text. Number
// 3 gives "3", where `label` gives "v3", so toggle("v3") would not match that row.
QString value(const LoopVersion &version)
{
    if (const qint64 *number = std::get_if<qint64>(&version.value))
        return QString::number(*number);
    return std::get<QString>(version.value);
}

QString label(const std::optional<LoopVersion> &version)
{
    return version ? label(*version) : LoopText::unknown();
}

QString count(std::optional<qint64> value)
{
    return value ? QString::number(*value) : LoopText::unknown();
}

// Only presence decides: a phase that is present but empty still wins over the kind.
std::optional<QString> eventWord(const LearningLoopPayload::Event &event)
{
    return event.phase ? event.phase : event.kind;
}

QString timelineTitle(bool system)
{
    if (system)
        return L::t(u"יומן המערכת"_s, u"System timeline"_s, u"История системы"_s);
    return L::t(u"יומן השיפור"_s, u"Improvement timeline"_s, u"История улучшений"_s);
}

QWidget *context(const LearningLoopPayload &reply)
{
    using namespace loop_history;
    auto *card = new Card;
    card->setObjectName(u"learning-loop.context"_s);
    QVBoxLayout *lines = card->content();
    lines->addWidget(LoopLines::text(contextTitle(), TextStyle::headline(), &Skin::text));
    // An absent summary and an empty one are treated alike, so the card never shows a blank line
    // in place of its text.
    const bool summary = reply.contextSummary && !reply.contextSummary->isEmpty();
    lines->addWidget(
        selectable(LoopLines::text(summary ? LoopText::autoDirection(*reply.contextSummary) : noContext(),
            TextStyle::subheadline(), &Skin::dim)));
    if (reply.loop.monitoring()) {
        QWidget *watch = LoopLines::marked(
            u"eye"_s, watching(), TextStyle::caption(), historyMarkGap, [] { return Ink::green(); });
        watch->setObjectName(u"learning-loop.watching"_s);
        lines->addWidget(watch);
    }
    return card;
}

QWidget *timeline(const LearningLoopPayload &reply)
{
    using namespace loop_history;
    auto *card = new Card;
    card->setObjectName(u"learning-loop.timeline"_s);
    QVBoxLayout *lines = card->content();
    lines->addWidget(
        LoopLines::text(timelineTitle(reply.system.has_value()), TextStyle::headline(), &Skin::text));
    if (reply.events.isEmpty()) {
        lines->addWidget(LoopLines::text(noEvents(), TextStyle::subheadline(), &Skin::dim));
        return card;
    }
    // The column keeps its own copy: the page's reply is replaced by the next one.
    auto held = std::make_shared<const LearningLoopPayload>(reply);
    // The count is fixed together with the held copy, so the index stays in range whatever happens
    // to the page's reply. With 5 events, row 0 reads events.at(4) and row 4 reads events.at(0).
    const int count = int(reply.events.size());
    auto *column = new LoopRows(
        count, [](int row) { return QString::number(row); },
        [held, count](int row) { return eventRow(*held, held->events.at(count - 1 - row)); },
        [](int row) { return qHash(row); });
    column->setObjectName(u"learning-loop.events"_s);
    lines->addWidget(column);
    return card;
}

} // namespace LoopHistory

// ---- versions

class LoopVersionColumn : public LoopRows
{
public:
    using LoopRows::LoopRows;
};

LoopVersionsCard::LoopVersionsCard(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"learning-loop.versions"_s);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
}

// An equal reply changes nothing, which spares the rows a rebuild and keeps any text selected in
// them. The open set is left alone here, and that is why rows stay open when a new reply replaces
// the body.
void LoopVersionsCard::setData(const LearningLoopPayload &reply)
{
    if (m_reply == reply)
        return;
    m_reply = reply;
    render();
}

// Before the first reply this does nothing, not even remember the value. After it, a value that no
// version has is still remembered, and its row opens if a later reply brings that version.
void LoopVersionsCard::toggle(const QString &value)
{
    if (!m_reply)
        return;
    // QSet::remove returns true when the value was there, so one call both tests and closes; only
    // a value that was not open is inserted.
    if (!m_open.remove(value))
        m_open.insert(value);
    // Looks for the row with the same reversal as render. With versions 1, 2, 3, toggling "1"
    // matches at i = 2, the last row. The loop runs on after a match, so each row with this value
    // is refreshed, and it does not run without a column.
    const auto &versions = m_reply->versions;
    for (qsizetype i = 0; m_column && i < versions.size(); ++i) {
        if (LoopHistory::value(versions.at(versions.size() - 1 - i).version) == value)
            m_column->changed(int(i));
    }
}

// Needs m_reply to be set, as setData does just before calling it; the reply is read here without
// a check.
void LoopVersionsCard::render()
{
    using namespace loop_history;
    // Deleting the old card takes its rows and column with it and frees its place in the layout.
    // On the first call the pointer is null and delete does nothing.
    delete m_body;
    // The column was a child of the deleted card. Clearing the pointer at once matters for the
    // early return below: with no versions it stays null, and toggle checks for that.
    m_column = nullptr;
    auto *card = new Card;
    m_body = card;
    layout()->addWidget(card);
    QVBoxLayout *lines = card->content();
    lines->addWidget(LoopLines::text(versionsTitle(), TextStyle::headline(), &Skin::text));
    const auto &versions = m_reply->versions;
    if (versions.isEmpty()) {
        lines->addWidget(LoopLines::text(noVersions(), TextStyle::subheadline(), &Skin::dim));
        return;
    }
    auto held = std::make_shared<const LearningLoopPayload>(*m_reply);
    const int count = int(versions.size());
    // Returns a reference into the held reply. The lambda carries its own share of that reply, so
    // the reference is good for as long as the lambda lives.
    auto at = [held, count](int row) -> const LearningLoopPayload::Version & {
        return held->versions.at(count - 1 - row);
    };
    // The row functions and the click handler reach the card through this guarded pointer, which
    // turns null when the card is destroyed; a row built then is simply closed.
    QPointer<LoopVersionsCard> self(this);
    m_column = new LoopVersionColumn(
        count, [at](int row) { return LoopHistory::value(at(row).version); },
        [self, held, at](int row) -> QWidget * {
            const LearningLoopPayload::Version &version = at(row);
            const QString value = LoopHistory::value(version.version);
            // Read anew at each build, so a rebuilt row shows the state that toggle has just
            // stored.
            const bool open = self && self->isOpen(value);
            auto *item = new QWidget;
            item->setObjectName(u"learning-loop.version."_s + value);
            auto *column = new QVBoxLayout(item);
            column->setContentsMargins({});
            column->setSpacing(3);
            auto *head = new WholeButton;
            head->setObjectName(u"learning-loop.version."_s + value + u".toggle"_s);
            // The checked state mirrors the open set. setChecked does not emit clicked, so setting
            // it here can't call toggle; only a click does.
            head->setCheckable(true);
            head->setChecked(open);
            auto *headLines = new QHBoxLayout(head);
            headLines->setContentsMargins({});
            headLines->setSpacing(8);
            auto *labels = new QVBoxLayout;
            labels->setSpacing(3);
            const QString name = LoopHistory::label(version.version);
            labels->addWidget(LoopLines::text(name, TextStyle::headline(), &Skin::text));
            if (version.cohortId)
                labels->addWidget(LoopLines::text(LearningLoopDetail::evaluationSet(*version.cohortId, *held),
                    TextStyle::caption(), &Skin::dim));
            if (version.isBaseline.value_or(false))
                labels->addWidget(LoopLines::marked(u"flag"_s, baseline(), TextStyle::caption(),
                    historyMarkGap, [] { return Skins::current().accent; }));
            // One mark at most: the best version shows the best mark even if it was promoted as
            // well, and the promoted mark goes to promoted versions other than the best.
            if (held->loop.bestVersion && *held->loop.bestVersion == version.version) {
                QWidget *mark = LoopLines::marked(u"checkmark.seal.fill"_s, best(), TextStyle::caption(),
                    historyMarkGap, [] { return Ink::green(); });
                mark->setObjectName(u"learning-loop.best-mark"_s);
                labels->addWidget(mark);
            } else if (version.promoted.value_or(false)) {
                QLabel *promoted = LoopLines::text(previouslyPromoted(), TextStyle::caption(), &Skin::dim);
                promoted->setObjectName(u"learning-loop.promoted-mark"_s);
                labels->addWidget(promoted);
            }
            labels->addWidget(LoopLines::text(scoreLine(version), TextStyle::caption(), &Skin::dim));
            headLines->addLayout(labels, 1);
            // The item has no parent yet, so this is the application's direction, not one set on a
            // widget around the card.
            const bool rtl = item->layoutDirection() == Qt::RightToLeft;
            headLines->addWidget(new SymbolView(open ? u"chevron.down"_s
                                                     : (rtl ? u"chevron.backward"_s : u"chevron.forward"_s),
                                     12, [] { return Skins::current().dim; }),
                0, Qt::AlignVCenter);
            // Lets a click on a label or the chevron fall through to the button beneath. It has to
            // follow addLayout above: until then the labels are not children of the button, and
            // findChildren would miss them.
            for (QWidget *part : head->findChildren<QWidget *>())
                part->setAttribute(Qt::WA_TransparentForMouseEvents);
            // The button has no text of its own, only labels laid over it, so it needs a name for
            // screen readers.
            head->setAccessibleName(name);
            QObject::connect(head, &QAbstractButton::clicked, head, [self, value] {
                if (self)
                    self->toggle(value);
            });
            column->addWidget(head);
            // The body is made only for an open row, so closed rows never pay for laying out long
            // instructions.
            if (open) {
                auto *body = new QWidget;
                body->setObjectName(u"learning-loop.version."_s + value + u".body"_s);
                auto *bodyLines = new QVBoxLayout(body);
                bodyLines->setContentsMargins({});
                bodyLines->setSpacing(6);
                bodyLines->addWidget(
                    LoopLines::text(LoopText::date(version.createdAt), TextStyle::caption(), &Skin::dim));
                bodyLines->addWidget(LoopLines::text(decisionsLead() + LoopHistory::count(version.decisions),
                    TextStyle::subheadline(), &Skin::dim));
                const bool written = version.instructions && !version.instructions->isEmpty();
                auto *text = new LoopLongText(
                    written ? LoopText::autoDirection(*version.instructions) : noInstructions(),
                    TextStyle::body(), &Skin::text);
                text->setObjectName(u"learning-loop.instructions"_s);
                bodyLines->addWidget(text);
                column->addWidget(body);
            }
            return item;
        },
        [self, at](int row) {
            const QString value = LoopHistory::value(at(row).version);
            // The open state is part of the hash, so the value for a row differs before and after
            // a toggle even though its version is the same.
            return qHashMulti(0, row, self && self->isOpen(value));
        });
    m_column->setObjectName(u"learning-loop.version-rows"_s);
    lines->addWidget(m_column);
}
