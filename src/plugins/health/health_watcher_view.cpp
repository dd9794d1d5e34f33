/*
 * Draws the health watcher page from one feed: open alerts, alerts being fixed, the task checker
 * and a log of past repairs. Showing the page or refreshing it loads m_feed, whose changed signal
 * calls render(); that rebuilds the upper sections through fill() and hands the merged log to
 * WatcherLogList. The list fills row widgets, new or reused, and a click on a row opens its detail
 * page. The constructor's flags choose which sections are drawn. The lasting widgets are built in
 * the constructor and have to exist before render() runs.
 */
#include "plugins/health/health_watcher_view.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "core/lang.h"
#include "core/markup.h"
#include "core/plugin_text.h"
#include "core/plural.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/rounded_panel.h"
#include "kit/placeholder.h"
#include "kit/skins.h"
#include "kit/styled_label.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "net/screen.h"
#include "plugins/health/automation_fix_view.h"
#include "plugins/health/health_fix_view.h"
#include "plugins/parts/health_watcher_view_parts.h"
#include "plugins/records/plugin_states.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int rowGap = 10; // between the fix log's cards
const QString xRoundPrefix = u"x_round:"_s;

// The pointer is passed by value, so it lives in this coroutine's own frame and turns null when
// the page is destroyed. If the page is gone before the coroutine starts, it ends without loading
// anything.
QCoro::Task<> reloadWatcher(QPointer<HealthWatcherView> page)
{
    if (page)
        co_await page->reload();
}

QString count(qsizetype n)
{
    return QString::number(n);
}

// A missing age or deadline is written as 0. An age of 42 with a deadline of 35 reads "Waited 42s
// (limit 35s)".
QString waitedText(const HealthFix &fix)
{
    const QString age = QString::number(fix.age.value_or(0));
    const QString deadline = QString::number(fix.deadline.value_or(0));
    return L::t(WatcherParts::rlm() + u"המתינה "_s + age + u" שנ׳ (מגבלה "_s + deadline + u" שנ׳)"_s,
        u"Waited "_s + age + u"s (limit "_s + deadline + u"s)"_s,
        u"Ожидание "_s + age + u" с (предел "_s + deadline + u" с)"_s);
}

// The line under a log row's story: what it is on the writing side, the date at the other.
QHBoxLayout *bottomLine(QWidget *start, const std::optional<double> &at)
{
    QHBoxLayout *line = WatcherParts::row(8);
    line->addWidget(start, 0, Qt::AlignVCenter);
    line->addStretch(1);
    QLabel *date
        = WatcherParts::tag(PluginText::date(at), TextStyle::caption2(), WatcherParts::role(&Skin::faint));
    date->setObjectName(u"row.date"_s);
    line->addWidget(date, 0, Qt::AlignVCenter);
    return line;
}

// Empties a layout but keeps the layout itself. takeAt() hands the item over, so the loop has to
// delete it. Deleting an item does not delete its widget, which is why widgets are dealt with
// separately, and a nested layout is emptied first because deleting it would leave its widgets
// behind.
void clear(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Out of the tree at once: what replaces it is the only one with its name.
            widget->hide();
            widget->setParent(nullptr);
            // Deferred deletion lets a widget that is still handling an event finish before it
            // goes.
            widget->deleteLater();
        }
        if (QLayout *inner = item->layout())
            clear(inner);
        delete item;
    }
}

constexpr int stepSymbol = 30;

// A step of how the watcher works: its texts in a column, its symbol in a circle beside them at
// the leading edge. The column alone is laid out, so its height follows the width it gets.
class StepLine : public QWidget
{
public:
    explicit StepLine(QWidget *symbol)
        : m_symbol(symbol)
    {
        symbol->setParent(this);
    }

    // A card lays its rows out by their size hints; the hint is the height the current width needs.
    QSize sizeHint() const override
    {
        // While the line has no width, the natural width stands in for it. The result is never
        // lower than the symbol: text that needs 24 pixels beside a 30-pixel circle gives 30. That
        // also covers the -1 that heightForWidth() returns when the height does not depend on the
        // width.
        const QSize natural = QWidget::sizeHint();
        return {natural.width(),
            std::max(heightForWidth(width() > 0 ? width() : natural.width()), m_symbol->height())};
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        m_symbol->move(isRightToLeft() ? width() - m_symbol->width() : 0, 0);
        // The hint depends on the width and not on the height, so only a new width is reported to
        // the parent layout. Reporting each resize would ask for another pass after every height
        // that the layout itself had just set.
        if (event->size().width() != event->oldSize().width())
            updateGeometry();
    }

private:
    QWidget *m_symbol;
};

} // namespace

// ---- one row of the fix log

WatcherLogRowView::WatcherLogRowView(QWidget *parent)
    : WholeButton(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    setFocusPolicy(Qt::StrongFocus);
    // Stays empty until setRow() is called; build() then puts one card into it.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    connect(this, &QAbstractButton::clicked, this, &WatcherLogRowView::open);
}

// The list behind fixes is borrowed: open() reads it later to gather the history, so it has to
// outlive the row or be null. The pointer is stored before the early return, because an unchanged
// row may still come with a different list. The card is rebuilt only when there is none yet or
// when the row differs.
void WatcherLogRowView::setRow(const WatcherLogRow &row, const QList<HealthFix> *fixes)
{
    m_fixes = fixes;
    if (m_card && row == m_row)
        return;
    m_row = row;
    build();
}

// Replaces the whole card instead of updating its labels, since the two kinds of row hold
// different parts. Texts are gathered in spoken as they are placed, and the joined list becomes
// the accessible name of the button.
void WatcherLogRowView::build()
{
    // The old card exists until the event loop deletes it, so it is taken out of the layout and
    // hidden now. Otherwise it could be seen together with its replacement.
    if (m_card) {
        layout()->removeWidget(m_card);
        m_card->hide();
        m_card->deleteLater();
    }
    auto *card = WatcherParts::card();
    card->setAttribute(Qt::WA_TransparentForMouseEvents); // the whole row takes the click
    m_card = card;
    QStringList spoken;

    QHBoxLayout *top = WatcherParts::row(8);
    // A row is either a message repair or an automation repair. message() gives null for the
    // second kind, and the other branch then relies on automation() pointing to a record.
    if (const HealthFix *fix = m_row.message()) {
        const PluginText::LabelledState act = PluginText::act(fix->act);
        // Seq 7 gives the name "watcher.fix.7"; a repair without a seq is named "watcher.fix.0".
        setObjectName(u"watcher.fix."_s + QString::number(fix->seq.value_or(0)));
        top->addWidget(
            WatcherParts::label(act.symbol, act.text, TextStyle::semibold(TextStyle::caption()), act.tone), 0,
            Qt::AlignVCenter);
        spoken.append(act.text);
        if (fix->taskId) {
            auto *task = new Pill(u"#"_s + QString::number(*fix->taskId), Skins::current().accent);
            task->setObjectName(u"row.task"_s);
            top->addWidget(task, 0, Qt::AlignVCenter);
            spoken.append(task->text());
        }
        top->addStretch(1);
        top->addWidget(WatcherParts::outcome(fix->ok, 14), 0, Qt::AlignVCenter);
        top->addWidget(WatcherParts::chevron(), 0, Qt::AlignVCenter);
        card->content()->addLayout(top);
        if (fix->message && !fix->message->isEmpty()) {
            StyledLabel *message = WatcherParts::rich(
                *fix->message, TextStyle::subheadline(), WatcherParts::role(&Skin::text), 3);
            message->setObjectName(u"row.message"_s);
            card->add(message);
            // The label's text is spoken rather than the record's string, so the listener gets
            // what is on the screen.
            spoken.append(message->text().text);
        }
        const QString story = PluginText::fixStory(*fix);
        if (!story.isEmpty()) {
            StyledLabel *shown
                = WatcherParts::rich(story, TextStyle::caption(), WatcherParts::role(&Skin::dim));
            shown->setObjectName(u"row.story"_s);
            card->add(shown);
            spoken.append(shown->text().text);
        }
        QLabel *waited
            = WatcherParts::tag(waitedText(*fix), TextStyle::caption2(), WatcherParts::role(&Skin::faint));
        waited->setObjectName(u"row.waited"_s);
        spoken.append(waited->text());
        card->content()->addLayout(bottomLine(waited, fix->at));
    } else {
        const AutomationFix &done = *m_row.automation();
        const PluginText::LabelledState act = PluginText::automationAct(done.act);
        setObjectName(u"watcher.automation."_s + done.jobId.value_or(QString()));
        top->addWidget(
            WatcherParts::label(act.symbol, act.text, TextStyle::semibold(TextStyle::caption()), act.tone), 0,
            Qt::AlignVCenter);
        spoken.append(act.text);
        top->addStretch(1);
        top->addWidget(WatcherParts::outcome(done.ok, 14), 0, Qt::AlignVCenter);
        top->addWidget(WatcherParts::chevron(), 0, Qt::AlignVCenter);
        card->content()->addLayout(top);
        if (done.jobName && !done.jobName->isEmpty()) {
            StyledLabel *job = WatcherParts::rich(
                *done.jobName, TextStyle::subheadline(), WatcherParts::role(&Skin::text), 2);
            job->setObjectName(u"row.job"_s);
            card->add(job);
            spoken.append(job->text().text);
        }
        const QString story = PluginText::automationStory(
            done.reason, done.dueAt, done.nextAt, done.doneAt, done.waited, done.outward, done.detail);
        StyledLabel *shown
            = WatcherParts::rich(story, TextStyle::caption(), WatcherParts::role(&Skin::dim), 4);
        shown->setObjectName(u"row.story"_s);
        card->add(shown);
        spoken.append(shown->text().text);
        QWidget *kind
            = WatcherParts::label(u"calendar"_s, L::t(u"אוטומציה"_s, u"Automation"_s, u"Автоматизация"_s),
                TextStyle::caption2(), Skins::current().faint);
        kind->setObjectName(u"row.kind"_s);
        card->content()->addLayout(bottomLine(kind, done.at));
    }
    setAccessibleName(spoken.join(u", "_s));
    layout()->addWidget(card);
    // The row may already be on the screen, where a newly added child is not shown in the same
    // step unless it is told to.
    card->show();
    // The new card may need another height than the old one, so the layout around the row is asked
    // to measure again.
    updateGeometry();
}

void WatcherLogRowView::paintEvent(QPaintEvent *)
{
    paintFocusRing(this, 12);
}

// Does nothing when the row is not inside a PageStack. A message repair takes along all acts on
// the same message, found in the borrowed list; without a list its history is the repair alone. An
// automation repair is opened from its record only.
void WatcherLogRowView::open()
{
    PageStack *stack = PageStack::of(this);
    if (!stack)
        return;
    if (const HealthFix *fix = m_row.message()) {
        const QList<HealthFix> history
            = m_fixes ? HealthWatcherView::sameMessage(*m_fixes, *fix) : QList<HealthFix> {*fix};
        stack->push(new HealthFixView(*fix, history, std::nullopt), PluginText::act(fix->act).text, u"fix"_s,
            PageStack::Bar::BackOnly);
    } else {
        const AutomationFix &done = *m_row.automation();
        stack->push(new AutomationFixView(done), PluginText::automationAct(done.act).text, u"autofix"_s,
            PageStack::Bar::BackOnly);
    }
}

// ---- the fix log's column

WatcherLogList::WatcherLogList(QWidget *parent)
    : LazyColumn(parent)
{
    setSpacing(rowGap);
    setFirstGuess(150);
}

// Equal lists change nothing, so a reply that brings the same log leaves the rows as they are. The
// repairs are compared as well as the rows, because an opened row draws its history from them.
// Both members are set before reload(), since the row functions below read them.
void WatcherLogList::setRows(QList<WatcherLogRow> rows, QList<HealthFix> fixes)
{
    if (rows == m_rows && fixes == m_fixes)
        return;
    m_rows = std::move(rows);
    m_fixes = std::move(fixes);
    reload();
}

// The order of rowWidgets() is not relied on; sorting by vertical position gives the rows from top
// to bottom. The cast holds because fillRow() creates no other type of widget.
QList<WatcherLogRowView *> WatcherLogList::shownRows() const
{
    QList<WatcherLogRowView *> out;
    for (QWidget *widget : rowWidgets())
        out.append(static_cast<WatcherLogRowView *>(widget));
    std::sort(out.begin(), out.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    return out;
}

int WatcherLogList::rowCount() const
{
    return int(m_rows.size());
}

QString WatcherLogList::rowKey(int row) const
{
    return m_rows.at(row).id();
}

// Condenses what a row shows into one number. The leading 1 or 2 separates message repairs from
// automation repairs that otherwise have equal values. For the task only its presence is counted:
// a change from #12 to #13 leaves the hash alone, while gaining a task feeds in a different value.
size_t WatcherLogList::rowHash(int row) const
{
    const WatcherLogRow &entry = m_rows.at(row);
    if (const HealthFix *fix = entry.message())
        return qHashMulti(1, fix->act, fix->taskId.has_value(), fix->message.value_or(QString()),
            fix->ok.value_or(true), PluginText::fixStory(*fix));
    const AutomationFix &fix = *entry.automation();
    return qHashMulti(2, fix.act, fix.jobName.value_or(QString()), fix.reason.value_or(QString()),
        fix.detail.value_or(QString()), fix.dueAt.value_or(QString()), fix.nextAt.value_or(QString()),
        fix.doneAt.value_or(QString()), fix.waited.value_or(0));
}

// A reused widget keeps its card when setRow() finds the same row in it and is rebuilt otherwise.
// Rows are given the address of m_fixes; setRows() assigns new contents to that same member, so
// the pointer held by an older row stays valid and leads to the current list.
QWidget *WatcherLogList::fillRow(int row, QWidget *reused)
{
    auto *widget = reused ? static_cast<WatcherLogRowView *>(reused) : new WatcherLogRowView(this);
    widget->setRow(m_rows.at(row), &m_fixes);
    return widget;
}

int WatcherLogList::measureRow(const QWidget *widget, int, int width) const
{
    // heightForWidth() gives -1 when the widget's height does not depend on its width, and the
    // height of the size hint is used instead.
    const int height = widget->heightForWidth(width);
    return height >= 0 ? height : widget->sizeHint().height();
}

// ---- the page

HealthWatcherView::HealthWatcherView(bool logOnly, bool messagesOnly, bool tasksOnly, QWidget *parent)
    : QWidget(parent)
    , m_logOnly(logOnly)
    , m_messagesOnly(messagesOnly)
    , m_tasksOnly(tasksOnly)
    , m_feed(path(), 0)
    , m_screen(new Screen(this))
    , m_alerts(new QWidget)
    , m_fixing(new QWidget)
    , m_tasks(new QWidget)
    , m_logSection(new QWidget)
{
    setObjectName(u"watcher.page"_s);
    m_screen->setTitle(PluginText::watcher());
    m_screen->follow(m_feed);
    // The refresh callback keeps a guarded pointer in place of a plain this, so a refresh that
    // starts after the page has been destroyed finds null.
    QPointer self(this);
    m_screen->setRefresh([self]() -> QCoro::Task<> { co_await reloadWatcher(self); });

    auto *content = new QWidget;
    auto *page = WatcherParts::column(content, 14);
    // The explanation is built once here and render() does not touch it. A log-only page goes
    // without it.
    if (!m_logOnly) {
        m_how = howItWorks();
        page->addWidget(m_how);
    }
    // Each section is given its layout here because fill() works on section->layout(). The
    // sections start hidden, and fill() shows one once it has something to put in it.
    for (QWidget *section : {m_alerts, m_fixing, m_tasks}) {
        WatcherParts::column(section, rowGap);
        section->setVisible(false);
        page->addWidget(section);
    }
    m_alerts->setObjectName(u"watcher.alerts.section"_s);
    m_fixing->setObjectName(u"watcher.fixing.section"_s);
    m_tasks->setObjectName(u"watcher.tasks.section"_s);

    m_logSection->setObjectName(u"watcher.fixes.section"_s);
    QVBoxLayout *log = WatcherParts::column(m_logSection, rowGap);
    auto *header = new QWidget;
    // render() finds the header by this exact name to renew its accessible name, so the two
    // strings have to be changed together.
    header->setObjectName(u"watcher.fixes"_s);
    header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    header->setAccessibleName(L::t(u"יומן תיקונים"_s, u"Fix log"_s, u"Журнал исправлений"_s));
    QHBoxLayout *headerRow = WatcherParts::row(8);
    headerRow->setContentsMargins(0, 4, 0, 0);
    header->setLayout(headerRow);
    m_logTitle
        = WatcherParts::tag(header->accessibleName(), TextStyle::headline(), WatcherParts::role(&Skin::text));
    headerRow->addWidget(m_logTitle, 0, Qt::AlignVCenter);
    m_logCount = new Pill(QString(), Skins::current().accent);
    m_logCount->setObjectName(u"watcher.fixes.count"_s);
    m_logCount->setVisible(false);
    headerRow->addWidget(m_logCount, 0, Qt::AlignVCenter);
    headerRow->addStretch(1);
    log->addWidget(header);
    m_empty = new Placeholder(u"checkmark.seal"_s,
        L::t(u"עדיין לא היה מה לתקן"_s, u"Nothing needed fixing yet"_s, u"Пока ничего не пришлось чинить"_s),
        L::t(u"כל הודעה נענתה בזמן."_s, u"Every message was answered in time."_s,
            u"На каждое сообщение ответили вовремя."_s));
    m_empty->setObjectName(u"watcher.fixes.empty"_s);
    m_empty->setVisible(false);
    log->addWidget(m_empty);
    m_log = new WatcherLogList;
    m_log->setObjectName(u"watcher.fixes.list"_s);
    log->addWidget(m_log);
    log->addStretch(1); // a tall window leaves its room below the rows, not between them
    // Decided once: on a tasks-only page render() skips the log altogether, so nothing brings the
    // section back later.
    m_logSection->setVisible(!m_tasksOnly);
    page->addWidget(m_logSection);
    page->addStretch(1);
    m_screen->setContent(content);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_screen);

    connect(&m_feed, &FeedBase::changed, this, &HealthWatcherView::render);
    render(); // the memo may already hold the reply
}

QString HealthWatcherView::path()
{
    return u"webapi/plugins"_s;
}

// Passes on the feed's own task and draws nothing itself. New data reaches the page through the
// changed signal that the constructor connects to render().
QCoro::Task<> HealthWatcherView::reload()
{
    return m_feed.load();
}

void HealthWatcherView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Loads again when the program shows the page. Spontaneous show events come from the window
    // system, for example when a minimised window is restored, and start no load. The callback is
    // empty because the drawing is left to render().
    if (!event->spontaneous())
        QCoro::connect(m_feed.load(), this, [] {});
}

// Merges both kinds of repair into one list, newest first. With no watcher the result is empty,
// and a missing list counts as an empty one. With messagesOnly the automation repairs are left
// out.
QList<WatcherLogRow> HealthWatcherView::fixLog(
    const std::optional<PluginsPayload::Plugin> &watcher, bool messagesOnly)
{
    QList<WatcherLogRow> rows;
    if (!watcher)
        return rows;
    const QList<HealthFix> fixes = watcher->fixes.value_or(QList<HealthFix>());
    QList<AutomationFix> automations;
    if (!messagesOnly && watcher->automation && watcher->automation->fixes)
        automations = *watcher->automation->fixes;
    rows.reserve(fixes.size() + automations.size());
    for (const HealthFix &fix : fixes)
        rows.append({fix});
    for (const AutomationFix &fix : automations)
        rows.append({fix});
    // Reads the time from whichever record the row holds, so that one comparison can order both
    // kinds.
    const auto at = [](const WatcherLogRow &row) {
        if (const HealthFix *fix = row.message())
            return fix->at;
        return row.automation()->at;
    };
    // Times 10, 30 and 20 come out as 30, 20, 10. The sort is stable, so at equal times message
    // repairs stay ahead of automation repairs, the order in which they were appended.
    std::stable_sort(rows.begin(), rows.end(),
        [&at](const WatcherLogRow &a, const WatcherLogRow &b) { return at(a) > at(b); });
    return rows;
}

// Gathers the repairs with the same seq in the same conversation, oldest first, which is the
// reverse of the log's order. The repair asked about is in the result only if it is in the list. A
// missing conversation counts as "main", so a repair without one and a repair marked "main" belong
// together, while the same seq in another conversation is kept out.
QList<HealthFix> HealthWatcherView::sameMessage(const QList<HealthFix> &fixes, const HealthFix &fix)
{
    const QString main = u"main"_s;
    const QString conversation = fix.conversationId.value_or(main);
    QList<HealthFix> group;
    for (const HealthFix &other : fixes) {
        if (other.seq != fix.seq) // std::optional: two empty ones are equal, empty never equals 0
            continue;
        if (other.conversationId.value_or(main) != conversation)
            continue;
        group.append(other);
    }
    std::stable_sort(
        group.begin(), group.end(), [](const HealthFix &a, const HealthFix &b) { return a.at < b.at; });
    return group;
}

// For a reply round the title gives way to the last six characters of the post's id:
// "x_round:1234567890" is shown with "…567890", and a shorter id appears whole. A prefix with
// nothing after it falls through to the title. Without a title the result is empty, and
// taskCheckRow() then draws no subject line.
QString HealthWatcherView::checkSubject(const TaskCheckRow &row)
{
    if (row.unit.startsWith(xRoundPrefix) && row.unit.size() > xRoundPrefix.size()) {
        const QString post = row.unit.mid(xRoundPrefix.size()).right(6);
        // In the Hebrew text U+2066 and U+2069 enclose the id as a left-to-right run, so the
        // ellipsis stays in front of the digits.
        return L::t(WatcherParts::rlm() + u"סבב תגובות ב-X תחת הפוסט \u2066…"_s + post + u"\u2069"_s,
            u"X reply round under post …"_s + post, u"Раунд ответов в X под постом …"_s + post);
    }
    return row.title.value_or(QString());
}

// Replaces the contents of a section with parts that have no parent yet; adding them to the layout
// makes the section their owner. An empty list hides the section, which is how it disappears once
// its last alert is gone. The section has to have a layout already.
void HealthWatcherView::fill(QWidget *section, const QList<QWidget *> &parts)
{
    QLayout *layout = section->layout();
    clear(layout);
    for (QWidget *part : parts) {
        layout->addWidget(part);
        part->show(); // in a section already shown, a new part would wait for the event loop
    }
    section->setVisible(!parts.isEmpty());
}

// Runs once from the constructor and again at each change of the feed, so it has to cope with no
// reply, a reply without the watcher and a watcher without automation data. These cases end in
// empty lists instead of separate paths. The upper sections are built anew each time, while the
// log list compares its rows first.
void HealthWatcherView::render()
{
    const PluginsPayload *payload = m_feed.value();
    const std::optional<PluginsPayload::Plugin> watcher = payload ? payload->watcher() : std::nullopt;
    const std::optional<AutomationWatch> automation = watcher ? watcher->automation : std::nullopt;
    // Takes a pointer to a member of AutomationWatch, so one lambda serves both the open alerts
    // and those being fixed. Missing automation data and a missing list both give an empty list.
    const auto listed = [&](const std::optional<QList<AutomationAlert>> AutomationWatch::*list) {
        return automation ? ((*automation).*list).value_or(QList<AutomationAlert>())
                          : QList<AutomationAlert>();
    };

    const auto alertSection = [&](const QList<AutomationAlert> &alerts, const QString &id,
                                  const QString &symbol, const QString &title, const Tone &tone) {
        QList<QWidget *> parts;
        // With no parts returned, fill() hides the section together with its header, so no heading
        // is left over a count of 0.
        if (m_logOnly || alerts.isEmpty())
            return parts;
        parts.append(sectionHeader(id, symbol, title, tone, alerts.size()));
        for (const AutomationAlert &alert : alerts)
            parts.append(alertRow(alert));
        return parts;
    };
    fill(m_alerts,
        alertSection(listed(&AutomationWatch::alerts), u"watcher.alerts"_s,
            u"exclamationmark.triangle.fill"_s, L::t(u"פתוחות עכשיו"_s, u"Open now"_s, u"Открыто сейчас"_s),
            Ink::pink()));
    fill(m_fixing,
        alertSection(listed(&AutomationWatch::fixing), u"watcher.fixing"_s, u"wrench.and.screwdriver.fill"_s,
            L::t(u"בתיקון עכשיו"_s, u"Being fixed now"_s, u"Чинится сейчас"_s), Ink::amber()));

    QList<QWidget *> checker;
    // A log-only page leaves the checker out unless it is tasks-only as well. With both flags set
    // the checker is the one section that can appear.
    if (watcher && watcher->taskCheck && (!m_logOnly || m_tasksOnly))
        checker.append(taskChecker(*watcher->taskCheck));
    fill(m_tasks, checker);

    if (!m_tasksOnly) {
        const QList<WatcherLogRow> rows = fixLog(watcher, m_messagesOnly);
        m_logCount->setText(count(rows.size()));
        m_logCount->setVisible(!rows.isEmpty());
        // The name is put together from the title label and not from the header's present name, so
        // counts do not pile up over repeated calls: "Fix log, 3" becomes "Fix log, 4".
        m_logSection->findChild<QWidget *>(u"watcher.fixes"_s)
            ->setAccessibleName(
                m_logTitle->text() + (rows.isEmpty() ? QString() : u", "_s + count(rows.size())));
        // The rows are also empty before the first reply. Asking for the payload as well keeps the
        // page from saying that nothing needed fixing while it does not know yet.
        m_empty->setVisible(payload && rows.isEmpty());
        // The message repairs go along as a list of their own, because a row needs them to find
        // the other acts on its message when it is opened.
        m_log->setRows(rows, watcher ? watcher->fixes.value_or(QList<HealthFix>()) : QList<HealthFix>());
    }
}

QWidget *HealthWatcherView::howItWorks() const
{
    struct Step
    {
        QString symbol;
        QString title;
        QString text;
    };
    // The order of the entries counts: the number in each heading is the position in this array,
    // so moving an entry renumbers the steps.
    const Step steps[]
        = {
            {u"stopwatch.fill"_s,
                L::t(u"כל הודעה מתוזמנת"_s, u"Every message is timed"_s, u"Каждое сообщение засекается"_s),
                L::t(u"המערכת לומדת כמה זמן לוקחת בדרך כלל תשובה ראשונה ומוסיפה 15 שניות. זו המגבלה."_s,
                    u"The system learns how long a first answer usually takes and adds 15 seconds. That is the limit."_s,
                    u"Система узнаёт, сколько обычно занимает первый ответ, и добавляет 15 секунд. Это и есть предел."_s)},
            {u"checkmark.bubble.fill"_s,
                L::t(u"משימה רצה? אומרים את זה"_s, u"A task is running? Say so"_s,
                    u"Задача идёт? Так и сказать"_s),
                L::t(
                    u"אם ההודעה נכנסה למשימה ושום דבר לא אמר זאת, כרטיס אומר שהיא התקבלה. אם התשובה הייתה מוכנה ולא הגיעה, היא נמסרת."_s,
                    u"If the message went into a task and nothing said so, a card says it is in. If the answer was ready and never arrived, it is delivered."_s,
                    u"Если сообщение попало в задачу и об этом ничего не сказано, карточка сообщает, что оно принято. Если ответ был готов, но не пришёл, он доставляется."_s)},
            {u"arrow.clockwise.circle.fill"_s,
                L::t(u"הודעה שאבדה נשלחת שוב"_s, u"A dropped message is sent again"_s,
                    u"Потерянное сообщение отправляется снова"_s),
                L::t(
                    u"הודעה שהבוט לא קיבל, למשל בזמן הפעלה מחדש, עוברת שוב בדרך הרגילה. פעם אחת בלבד, כך שאף משימה לא נפתחת פעמיים."_s,
                    u"A message the bot never got, say during a restart, goes through the normal route again. Once only, so no task ever opens twice."_s,
                    u"Сообщение, которое бот не получил, например во время перезапуска, снова идёт обычным путём. Только один раз, поэтому ни одна задача не открывается дважды."_s)},
            {u"wrench.and.screwdriver.fill"_s,
                L::t(u"תקלה אמיתית: תיקון של \u2066Opus 5.5\u2069"_s, u"A real break: an Opus 5.5 repair"_s,
                    u"Настоящий сбой: ремонт Opus 5.5"_s),
                L::t(
                    u"אם עדיין אין תשובה, משימת תיקון של \u2066Claude Opus 5.5\u2069 מוצאת את הסיבה, מתקנת אותה ועונה. זה השלב היחיד שעולה טוקנים."_s,
                    u"If there is still no answer, a Claude Opus 5.5 repair task finds the cause, fixes it and answers. The only step that costs tokens."_s,
                    u"Если ответа всё ещё нет, задача ремонта Claude Opus 5.5 находит причину, исправляет её и отвечает. Единственный шаг, который стоит токенов."_s)},
            {u"calendar.badge.checkmark"_s,
                L::t(u"אוטומציות מתוזמנות"_s, u"Scheduled automations"_s, u"Автоматизации по расписанию"_s), L::t(u"בכל דקה, כל תקלה מקבלת תיקון. אוטומציה שהתור השאיר ממתינה מתחילה מעצמה. ריצה שמתה מתקלה פנימית רצה שוב פעם אחת, בלי לחזור על פרסום או שליחה שכבר יצאו. מגבלת ספק: ברגע שהיא מוסרת, האוטומציה רצה שוב. תקלה שאף כלל לא מתקן מקבלת ריצת תיקון של \u2066Claude Opus 5.5\u2069, אחת בכל פעם, עם הדוח שלה בעדכונים."_s, u"Every minute, every fault gets a fix. An automation the queue left waiting starts by itself. A run that died of an internal fault runs again once, never repeating a post or send that already went out. A provider limit: once it lifts, the automation runs again. A fault no rule fixes gets a Claude Opus 5.5 repair run, one at a time, with its report in Updates."_s, u"Каждую минуту каждая неисправность получает исправление. Автоматизация, которую очередь оставила ждать, запускается сама. Запуск, упавший из-за внутренней ошибки, повторяется один раз, не повторяя уже ушедшие публикации или отправки. Лимит провайдера: как только он снят, автоматизация запускается снова. Неисправность, которую не исправляет ни одно правило, получает ремонтный запуск Claude Opus 5.5, по одному за раз, с отчётом в «Обновлениях»."_s)},
        };

    auto *card = WatcherParts::card();
    card->setObjectName(u"watcher.how"_s);
    QLabel *title = WatcherParts::plain(L::t(u"איך זה עובד"_s, u"How it works"_s, u"Как это работает"_s),
        TextStyle::headline(), WatcherParts::role(&Skin::text));
    title->setObjectName(u"watcher.how.title"_s);
    card->add(title);
    int number = 0;
    for (const Step &step : steps) {
        ++number;
        auto *ground = new RoundedPanel(WatcherParts::role(&Skin::raised), 15);
        // The size has to be fixed before the circle is handed to StepLine, which reads its width
        // and height but never sets them.
        ground->setFixedSize(stepSymbol, stepSymbol);
        auto *stack = new QVBoxLayout(ground);
        stack->setContentsMargins({});
        stack->addWidget(
            new SymbolView(step.symbol, 15, WatcherParts::role(&Skin::accent)), 0, Qt::AlignCenter);
        auto *line = new StepLine(ground);
        line->setObjectName(u"watcher.how.step"_s);
        QVBoxLayout *lines = WatcherParts::column(line, 3);
        // Layout margins are not mirrored: the room for the symbol goes on the leading side.
        const int room = stepSymbol + 12;
        // The room is 30 + 12 = 42, so the text begins 12 pixels past the circle.
        // StepLine::resizeEvent() puts the circle on the same leading side, and the two have to
        // agree or the text would run over it.
        if (QGuiApplication::isRightToLeft())
            lines->setContentsMargins(0, 0, room, 0);
        else
            lines->setContentsMargins(room, 0, 0, 0);
        // The first step reads "1. Every message is timed". The Hebrew heading gets a
        // right-to-left mark because it begins with a digit; the accessible name below uses this
        // string without the mark.
        const QString head = QString::number(number) + u". "_s + step.title;
        // Fixed sentences without markup: plain labels, whose height follows their width
        // inside the nested column.
        QLabel *heading = WatcherParts::plain(
            Markup::shown(L::current() == L::Language::He ? WatcherParts::rlm() + head : head).text,
            TextStyle::semibold(TextStyle::subheadline()), WatcherParts::role(&Skin::text));
        heading->setObjectName(u"watcher.how.step.title"_s);
        lines->addWidget(heading);
        QLabel *text = WatcherParts::plain(
            Markup::shown(step.text).text, TextStyle::subheadline(), WatcherParts::role(&Skin::dim));
        text->setObjectName(u"watcher.how.step.text"_s);
        lines->addWidget(text);
        line->setAccessibleName(head + u". "_s + step.text);
        card->add(line);
    }
    return card;
}

// Makes the heading above a list of alerts: symbol and title, then a pill with the number of
// entries. The pill's object name is derived from the id, so "watcher.alerts" gives
// "watcher.alerts.count".
QWidget *HealthWatcherView::sectionHeader(
    const QString &id, const QString &symbol, const QString &title, const Tone &tone, qsizetype n) const
{
    auto *header = new QWidget;
    header->setObjectName(id);
    header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    header->setAccessibleName(title + u", "_s + count(n));
    QHBoxLayout *layout = WatcherParts::row(8);
    layout->setContentsMargins(0, 4, 0, 0);
    header->setLayout(layout);
    QWidget *name = WatcherParts::label(symbol, title, TextStyle::headline(), tone);
    // Holds the title to its natural width, so the pill follows right after it and the stretch at
    // the end takes the free space.
    name->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    layout->addWidget(name, 0, Qt::AlignVCenter);
    auto *pill = new Pill(count(n), tone);
    pill->setObjectName(id + u".count"_s);
    layout->addWidget(pill, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return header;
}

// Draws one automation alert, either open or being fixed. A missing job name is replaced by the
// job's id, so the card still says which automation it is about. With no last act recorded,
// automationAct() is given an empty string.
QWidget *HealthWatcherView::alertRow(const AutomationAlert &alert) const
{
    const PluginText::LabelledState act = PluginText::automationAct(alert.lastAct.value_or(QString()));
    auto *card = WatcherParts::card();
    card->setObjectName(u"watcher.alert."_s + alert.jobId);
    QStringList spoken;
    StyledLabel *job = WatcherParts::rich(alert.jobName.value_or(alert.jobId),
        TextStyle::semibold(TextStyle::subheadline()), WatcherParts::role(&Skin::text), 2);
    job->setObjectName(u"alert.job"_s);
    card->add(job);
    spoken.append(job->text().text);
    QWidget *shownAct
        = WatcherParts::label(act.symbol, act.text, TextStyle::semibold(TextStyle::caption()), act.tone);
    shownAct->setObjectName(u"alert.act"_s);
    card->add(shownAct);
    spoken.append(act.text);
    // The two empty optionals stand where build() passes doneAt and waited for a log row, so the
    // story of an alert is told without them.
    const QString story = PluginText::automationStory(
        alert.reason, alert.dueAt, alert.nextAt, std::nullopt, std::nullopt, alert.outward, alert.detail);
    StyledLabel *shownStory
        = WatcherParts::rich(story, TextStyle::caption(), WatcherParts::role(&Skin::dim), 4);
    shownStory->setObjectName(u"alert.story"_s);
    card->add(shownStory);
    spoken.append(shownStory->text().text);
    const QString reason = alert.reason.value_or(QString());
    // The error text is added for the reasons "provider" and "blocked" alone. For any other reason
    // an error in the record is not drawn on this card.
    if (alert.error && !alert.error->isEmpty() && (reason == u"provider"_s || reason == u"blocked"_s)) {
        StyledLabel *error
            = WatcherParts::rich(*alert.error, TextStyle::caption2(), WatcherParts::role(&Skin::faint), 2);
        error->setObjectName(u"alert.error"_s);
        card->add(error);
        spoken.append(error->text().text);
    }
    card->setAccessibleName(spoken.join(u", "_s));
    return card;
}

// Puts the heading, a card with the counts of the last day and the cards of recent checks into one
// widget, which render() passes to fill() as the only part of the tasks section.
QWidget *HealthWatcherView::taskChecker(const TaskCheck &check) const
{
    auto *section = new QWidget;
    QVBoxLayout *layout = WatcherParts::column(section, rowGap);

    auto *heading = new QWidget;
    heading->setObjectName(u"watcher.tasks"_s);
    heading->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QHBoxLayout *headingRow = WatcherParts::row(8);
    headingRow->setContentsMargins(0, 4, 0, 0);
    heading->setLayout(headingRow);
    const QString title = L::t(u"בודק המשימות"_s, u"Task Checker"_s, u"Проверка задач"_s);
    QWidget *name
        = WatcherParts::label(u"checklist.checked"_s, title, TextStyle::headline(), Skins::current().text);
    name->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    headingRow->addWidget(name, 0, Qt::AlignVCenter);
    QString spokenHeading = title;
    // The badge appears from one shortfall upwards, while the pill in the card below gives the
    // number in any case, 0 included. The badge's number is added to the spoken heading too.
    if (check.shortfalls24h && *check.shortfalls24h >= 1) {
        auto *badge = new Pill(QString::number(*check.shortfalls24h), Ink::amber());
        badge->setObjectName(u"watcher.tasks.badge"_s);
        headingRow->addWidget(badge, 0, Qt::AlignVCenter);
        spokenHeading += u", "_s + badge->text();
    }
    headingRow->addStretch(1);
    heading->setAccessibleName(spokenHeading);
    layout->addWidget(heading);

    auto *stats = WatcherParts::card();
    stats->setObjectName(u"watcher.tasks.stats"_s);
    QLabel *about = WatcherParts::plain(
        L::t(
            u"כל משימה שהסתיימה וכל סבב תגובות ב-X נבדקים מול מה שביקשת. חסר משהו? סבב השלמה או משימת השלמה של \u2066Opus 5.5\u2069 משלימים רק את מה שחסר."_s,
            u"Every finished task and every X reply round is checked against what you asked. Short? A completion round or an Opus 5.5 completion task finishes only what is missing."_s,
            u"Каждая завершённая задача и каждый раунд ответов в X сверяются с тем, что вы просили. Чего-то не хватает? Раунд дополнения или задача дополнения Opus 5.5 доделывает только недостающее."_s),
        TextStyle::subheadline(), WatcherParts::role(&Skin::dim));
    about->setObjectName(u"watcher.tasks.about"_s);
    stats->add(about);
    const QString checks = QString::number(check.checks24h.value_or(0));
    const QString shortfalls = QString::number(check.shortfalls24h.value_or(0));
    QHBoxLayout *pills = WatcherParts::row(8);
    // Each text is kept beside its tone, so the loop below can draw the pill and add the same
    // words to the spoken summary.
    const std::pair<QString, Tone> counters[] = {
        {L::t(WatcherParts::rlm() + checks + u" נבדקו"_s, checks + u" checked"_s, checks + u" проверено"_s),
            Skins::current().accent},
        {L::t(WatcherParts::rlm() + shortfalls + u" חסרות"_s, shortfalls + u" short"_s,
             shortfalls + u" с недочётами"_s),
            Ink::amber()},
        {Plural::text(check.completions24h.value_or(0),
             {.one = WatcherParts::rlm() + u"השלמה אחת"_s, .other = WatcherParts::rlm() + u"%1 השלמות"_s},
             {.one = u"%1 completion"_s, .other = u"%1 completions"_s},
             {.one = u"%1 дополнение"_s, .few = u"%1 дополнения"_s, .many = u"%1 дополнений"_s}),
            Ink::green()},
    };
    QStringList spokenStats {about->text()};
    for (const auto &[text, tone] : counters) {
        auto *pill = new Pill(text, tone);
        pill->setObjectName(u"watcher.tasks.count"_s);
        pills->addWidget(pill, 0, Qt::AlignVCenter);
        spokenStats.append(text);
    }
    pills->addStretch(1);
    stats->content()->addLayout(pills);
    QLabel *window = WatcherParts::plain(L::t(WatcherParts::rlm() + u"ב-24 השעות האחרונות"_s,
                                             u"In the last 24 hours"_s, u"За последние 24 часа"_s),
        TextStyle::caption2(), WatcherParts::role(&Skin::faint));
    window->setObjectName(u"watcher.tasks.window"_s);
    stats->add(window);
    spokenStats.append(window->text());
    stats->setAccessibleName(spokenStats.join(u", "_s));
    layout->addWidget(stats);

    const QList<TaskCheckRow> recent = check.recent.value_or(QList<TaskCheckRow>());
    // Makes at most checkRows cards, in the order the reply gives them, and fewer when there are
    // fewer checks. std::min() needs both arguments to have the same type, so checkRows has to
    // keep the type of recent.size().
    for (qsizetype i = 0; i < std::min(recent.size(), checkRows); ++i)
        layout->addWidget(taskCheckRow(recent.at(i)));
    return section;
}

// Draws one check in up to three lines: the act with its outcome, the subject, and the counts with
// the date. The first and last lines are there for each check, the subject only when there is one.
QWidget *HealthWatcherView::taskCheckRow(const TaskCheckRow &check) const
{
    const PluginText::LabelledState act = PluginText::taskCheckAct(check.act);
    auto *card = WatcherParts::card();
    card->setObjectName(u"watcher.task."_s + check.unit);
    QStringList spoken;

    QHBoxLayout *top = WatcherParts::row(8);
    top->addWidget(
        WatcherParts::label(act.symbol, act.text, TextStyle::semibold(TextStyle::caption()), act.tone), 0,
        Qt::AlignVCenter);
    spoken.append(act.text);
    // A completion can be present without naming a task, so both are tested before the number is
    // read. Without a task there is no badge.
    if (check.completion && check.completion->task()) {
        auto *badge = new Pill(u"#"_s + QString::number(*check.completion->task()), Skins::current().accent);
        badge->setObjectName(u"task.completion"_s);
        top->addWidget(badge, 0, Qt::AlignVCenter);
        spoken.append(badge->text());
    }
    top->addStretch(1);
    top->addWidget(WatcherParts::outcome(check.ok, 14), 0, Qt::AlignVCenter);
    card->content()->addLayout(top);

    const QString subject = checkSubject(check);
    if (!subject.isEmpty()) {
        StyledLabel *line
            = WatcherParts::rich(subject, TextStyle::subheadline(), WatcherParts::role(&Skin::text), 2);
        line->setObjectName(u"task.subject"_s);
        card->add(line);
        spoken.append(line->text().text);
    }

    QHBoxLayout *bottom = WatcherParts::row(8);
    // Without an asked number the counts are left out and only the date remains on this line. A
    // missing delivered number is shown as 0: 5 asked and none recorded reads "Asked 5, delivered
    // 0".
    if (check.asked) {
        const QString asked = QString::number(*check.asked);
        const QString delivered = QString::number(check.delivered.value_or(0));
        QLabel *line
            = WatcherParts::tag(L::t(WatcherParts::rlm() + u"התבקשו "_s + asked + u", נמסרו "_s + delivered,
                                    u"Asked "_s + asked + u", delivered "_s + delivered,
                                    u"Просили "_s + asked + u", выполнено "_s + delivered),
                TextStyle::caption2(), WatcherParts::role(&Skin::dim));
        line->setObjectName(u"task.asked"_s);
        bottom->addWidget(line, 0, Qt::AlignVCenter);
        spoken.append(line->text());
    }
    // Added whether or not the counts are there, so the date stays at the far edge in both cases.
    bottom->addStretch(1);
    QLabel *date = WatcherParts::tag(
        PluginText::date(check.at), TextStyle::caption2(), WatcherParts::role(&Skin::faint));
    date->setObjectName(u"task.date"_s);
    bottom->addWidget(date, 0, Qt::AlignVCenter);
    spoken.append(date->text());
    card->content()->addLayout(bottom);
    card->setAccessibleName(spoken.join(u", "_s));
    return card;
}
