/*
 * Shows one record from a polled feed as a page of cards. Each change of the feed runs render(),
 * which updates the frame's state and, when the feed holds another reply object, throws the old
 * widget tree away and has build() make a new one. facts() decides which label and value pairs the
 * head card gets, and factLine() lays out each of them. Showing and hiding the page are passed on
 * to the frame, which shares the feed with it.
 */
#include "system/marketing/automation_view.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/bidi.h"
#include "core/lang.h"
#include "core/since.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/lazy_rows.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/written_text.h"
#include "net/api.h"
#include "system/marketing/automation_row.h"
#include "system/marketing/marketing_text.h"
#include "system/marketing/session_row.h"

using namespace Qt::StringLiterals;

namespace automation_view {

const QString automationsPrefix = u"webapi/marketing/automations/"_s;
// One width for every label, so the values of all fact lines start at the same edge.
constexpr int factLabelWidth = 74;

// The label stays on one line at a fixed width and the value gets the rest. Top alignment keeps
// the label beside the first line of a value that wraps. The line is returned without a parent;
// the card it is added to takes it over.
QWidget *factLine(const QString &label, const QString &value)
{
    auto *line = new QWidget;
    line->setObjectName(u"fact"_s);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins({});
    row->setSpacing(8);
    QLabel *name = WrittenText::label(label, TextStyle::caption(), &Skin::faint);
    name->setObjectName(u"fact.label"_s);
    name->setWordWrap(false);
    name->setFixedWidth(factLabelWidth);
    row->addWidget(name, 0, Qt::AlignTop);
    QLabel *text = WrittenText::label(value, TextStyle::caption(), &Skin::text);
    text->setObjectName(u"fact.value"_s);
    row->addWidget(text, 1, Qt::AlignTop);
    return line;
}

} // namespace automation_view

using namespace automation_view;

// The field is optional, so a reply without an automation still decodes into a Wrapper. That is
// why title() and render() test both the pointer and the optional inside it.
AutomationView::Wrapper AutomationView::Wrapper::decode(const Json &json)
{
    Fields<Wrapper> f(json);
    return {f.opt<MarketingAutomation>(u"automation"_s)};
}

// The order of the members matters: the feed's path is made from m_id, since id has been moved
// from by then, and the frame takes the feed by reference. The header therefore declares m_id,
// m_feed and m_frame in this order, which also destroys the frame before the feed.
AutomationView::AutomationView(QString id, QWidget *parent)
    : QWidget(parent)
    , m_id(std::move(id))
    , m_feed(pagePath(m_id), pollEvery)
    , m_frame(this, m_feed)
    , m_column(nullptr)
{
    setObjectName(u"automation.page"_s);
    auto *content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins({});
    m_frame.setContent(content);
    connect(&m_feed, &FeedBase::changed, this, &AutomationView::render);
    // The first call comes before any change signal, so the frame has a state and a title to show
    // while no reply has arrived.
    render();
}

AutomationView::~AutomationView() = default;

QString AutomationView::pagePath(const QString &id)
{
    return MarketingFrame::pagePath(automationsPrefix, id);
}

// Falls back to the id until a reply with an automation is held, so the page has a title from the
// start.
QString AutomationView::title() const
{
    const Wrapper *page = m_feed.value();
    if (page && page->automation)
        return Marketing::he(page->automation->nameHe, page->automation->name);
    return m_id;
}

// The order of the appends is the order on screen. What and Device are there for every automation,
// the rest only under their conditions, and each condition stands alone: lastRun 0 with lastSecs
// 45 gives a run length without a last run.
QList<std::pair<QString, QString>> AutomationView::facts(const MarketingAutomation &a)
{
    QList<std::pair<QString, QString>> out;
    out.append({L::t(u"מה"_s, u"What"_s, u"What"_s), Marketing::he(a.whatHe, a.what)});
    if (!a.why.isEmpty())
        out.append({L::t(u"למה"_s, u"Why"_s, u"Why"_s), Marketing::he(a.whyHe, a.why)});
    if (!a.schedule.isEmpty())
        out.append({L::t(u"מתי"_s, u"When"_s, u"When"_s), Marketing::he(a.scheduleHe, a.schedule)});
    if (!a.stoppedNote.isEmpty())
        out.append(
            {L::t(u"עצור"_s, u"Stopped"_s, u"Stopped"_s), Marketing::he(a.stoppedNoteHe, a.stoppedNote)});
    if (a.lastRun >= 1)
        out.append({L::t(u"ריצה אחרונה"_s, u"Last run"_s, u"Last run"_s), Marketing::clock(a.lastRun)});
    if (a.lastSecs >= 1)
        out.append({L::t(u"משך הריצה"_s, u"Run length"_s, u"Run length"_s), Since::short_(a.lastSecs)});
    // Both a missing value and 0 mean that there is no next run to show.
    if (a.nextRun && *a.nextRun >= 1)
        out.append({L::t(u"הבאה"_s, u"Next"_s, u"Далее"_s), Marketing::clock(*a.nextRun)});
    out.append({L::t(u"מכשיר"_s, u"Device"_s, u"Device"_s), Marketing::he(a.deviceNameHe, a.deviceName)});
    // build() finds this line by its label to put the move note under it, so the three label texts
    // here and there must stay the same.
    if (a.plannedDeviceName)
        out.append({L::t(u"מתוכנן"_s, u"Planned"_s, u"Planned"_s),
            Marketing::he(a.plannedDeviceNameHe, *a.plannedDeviceName)});
    return out;
}

QCoro::Task<> AutomationView::reload()
{
    return m_frame.reload();
}

// Runs on every change of the feed, including changes that bring no new reply, so the state is
// updated before the early return.
void AutomationView::render()
{
    const Wrapper *page = m_feed.value();
    const bool has = page && page->automation;
    m_frame.showState(has, title());
    // Compares the address of the reply, not its content: while the feed holds the same object,
    // the widgets built from it stay, along with any text selected in the log. On the first call
    // both pointers are null and nothing is built.
    if (page == m_built)
        return;
    m_built = page;
    // Deleting the widget also takes it out of m_column. m_shown is a QPointer and turns null by
    // itself, so it does not dangle when the new reply holds no automation.
    delete m_shown;
    if (has) {
        m_shown = build(*page->automation);
        m_column->addWidget(m_shown);
    }
}

// Returns a tree without a parent, which render() hands to m_column. Each section below the head
// card appears only when its list is present and not empty, so no title stands over nothing.
QWidget *AutomationView::build(const MarketingAutomation &a)
{
    auto *groups = new QWidget;
    auto *column = new QVBoxLayout(groups);
    column->setContentsMargins({});
    column->setSpacing(10);

    auto *head = new Card;
    head->setObjectName(u"head"_s);
    auto *top = new QHBoxLayout;
    auto *state = new Pill(Marketing::stateWord(a.state), AutomationRow::stateTone(a.state));
    state->setObjectName(u"automation.state"_s);
    top->addWidget(state, 0, Qt::AlignVCenter);
    top->addStretch(1);
    if (a.sessionsToday >= 1) {
        auto *today = new QLabel(QString::number(a.sessionsToday) + u' '
            + L::t(u"סשנים היום"_s, u"sessions today"_s, u"sessions today"_s));
        today->setObjectName(u"automation.today"_s);
        today->setFont(TextStyle::caption2());
        Tint::text(today, &Skin::faint);
        top->addWidget(today, 0, Qt::AlignVCenter);
    }
    head->content()->addLayout(top);
    // The range-for keeps the list returned by facts() alive for the whole loop, so the two bound
    // references stay valid.
    for (const auto &[label, value] : facts(a)) {
        head->add(factLine(label, value));
        // The move note belongs directly under the planned device, and the label is the only mark
        // that tells which line that is. A change of wording in facts() alone would make the note
        // disappear.
        if (a.plannedDeviceName && a.moveNote && label == L::t(u"מתוכנן"_s, u"Planned"_s, u"Planned"_s)) {
            QLabel *note
                = WrittenText::label(Marketing::he(a.moveNoteHe, *a.moveNote), TextStyle::caption2());
            note->setObjectName(u"automation.move"_s);
            Tint::text(note, [] { return Ink::amber(); });
            head->add(note);
        }
    }
    column->addWidget(head);

    if (a.results && !a.results->isEmpty()) {
        QWidget *title = Marketing::sectionTitle(
            L::t(u"מה יצא"_s, u"What it delivered"_s, u"What it delivered"_s), a.results->size());
        title->setObjectName(u"results"_s);
        column->addWidget(title);
        auto *card = new Card;
        for (const MarketingAutomation::Result &result : *a.results) {
            auto *row = new QHBoxLayout;
            auto *names = new QVBoxLayout;
            names->setSpacing(2);
            QLabel *name = WrittenText::label(Marketing::he(result.titleHe, result.title),
                TextStyle::weighted(TextStyle::caption(), QFont::Medium));
            name->setObjectName(u"result.title"_s);
            names->addWidget(name);
            if (!result.status.isEmpty())
                names->addWidget(WrittenText::label(
                    Marketing::he(result.statusHe, result.status), TextStyle::caption2(), &Skin::dim));
            row->addLayout(names, 1);
            // The time of a result is preferred when it has one; with at 0 the text sent in its
            // when field is shown as it came.
            auto *when = new QLabel(result.at >= 1 ? Marketing::clock(result.at) : result.when);
            when->setObjectName(u"result.when"_s);
            when->setFont(TextStyle::caption2());
            Tint::text(when, &Skin::faint);
            row->addWidget(when, 0, Qt::AlignTop);
            card->content()->addLayout(row);
        }
        column->addWidget(card);
    }

    if (a.sessions && !a.sessions->isEmpty()) {
        QWidget *title = Marketing::sectionTitle(
            L::t(u"סשנים במכשיר"_s, u"Device sessions"_s, u"Device sessions"_s), a.sessions->size());
        title->setObjectName(u"sessions"_s);
        column->addWidget(title);
        for (const MarketingSession &session : *a.sessions)
            column->addWidget(new SessionRow(session));
    }

    if (a.log && !a.log->isEmpty()) {
        QWidget *title = Marketing::sectionTitle(L::t(u"לוג"_s, u"Log"_s, u"Log"_s), std::nullopt);
        title->setObjectName(u"log"_s);
        column->addWidget(title);
        auto *card = new Card;
        if (a.logFile && !a.logFile->isEmpty()) {
            QLabel *file = WrittenText::label(*a.logFile, TextStyle::caption2(), &Skin::faint);
            file->setObjectName(u"log.file"_s);
            card->add(file);
        }
        // Log lines read left to right in every language. A log runs to thousands of lines: only
        // those near the screen are laid out, rows by position.
        const QStringList log = *a.log;
        // The callbacks below capture the copy of the list by value. Rows are made later, while
        // scrolling, and must not reach back into the reply that a refers to. QStringList shares
        // its data, so the copies cost little.
        auto *lines = new LazyRows;
        lines->setObjectName(u"log.lines"_s);
        lines->setLayoutDirection(Qt::LeftToRight);
        lines->setFirstGuess(16);
        // The first callback names a row by its position because log lines may repeat, so their
        // text could not tell two rows apart. The second hashes the text, and the third makes the
        // label on demand.
        lines->setRows(LazyRows::byPosition(
            int(log.size()), [](int row) { return QString::number(row); },
            [log](int row) { return qHash(log.at(row)); },
            [log](int row) {
                auto *line = new QLabel(log.at(row));
                line->setObjectName(u"log.line"_s);
                // A log line may contain angle brackets; as plain text they are shown instead of
                // being taken for markup.
                line->setTextFormat(Qt::PlainText);
                line->setWordWrap(true);
                line->setFont(TextStyle::monospaced(TextStyle::caption2()));
                line->setLayoutDirection(Qt::LeftToRight);
                // AlignAbsolute stops Qt from mirroring AlignLeft in a right-to-left layout.
                line->setAlignment(Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignTop);
                line->setTextInteractionFlags(Qt::TextSelectableByMouse);
                Tint::text(line, &Skin::dim);
                return line;
            }));
        card->add(lines);
        column->addWidget(card);
    }
    // Takes the leftover height, so the cards of a short page stay together at the top.
    column->addStretch(1);
    return groups;
}

void AutomationView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_frame.pageShown(event);
}

// The reverse of showEvent(): the frame hears of the hiding first, then the base class.
void AutomationView::hideEvent(QHideEvent *event)
{
    m_frame.pageHidden(event);
    QWidget::hideEvent(event);
}
