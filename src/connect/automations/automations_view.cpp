/*
 * Draws the automations page from two feeds, the main reply and the archive, and routes what its
 * controls do back to the service. A change in the main feed redraws the tabs and the list, while
 * a change in the archive redraws the list only when that tab is open. Each redraw turns the
 * records of the current tab into rows whose cards are built later, on demand. Deletion takes two
 * steps: the question holds the doomed record in m_doomed until it closes, and only then does the
 * write start. Writes reload the main feed, and that brings the new state back through the same
 * path.
 */
#include "connect/automations/automations_view.h"

#include <QHash>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/segmented_picker.h"
#include "kit/spinner.h"
#include "core/lang.h"
#include "kit/placeholder.h"
#include "kit/skins.h"
#include "kit/destructive_question.h"
#include "net/screen.h"

using namespace Qt::StringLiterals;

namespace {

// These tags are at once the picker's values and what m_tab holds. The scheduled tab is tagged
// "system" and the System tab "sysauto", so compare with the constants and not with a string typed
// from the title.
const QString mine = u"mine"_s;
const QString scheduled = u"system"_s;
const QString once = u"once"_s;
const QString ideas = u"ideas"_s;
const QString archiveTab = u"archive"_s;
const QString systemJobs = u"sysauto"_s;

// Only the first this many one-off jobs are listed.
constexpr int oneOffsShown = 60;

// What a card's height depends on besides the width.
size_t heightHash(const QStringList &texts)
{
    // The separator keeps field borders in the hash: {"ab", "c"} and {"a", "bc"} would both join
    // to "abc" without it, and a card whose lines changed could keep its old height.
    return qHash(texts.join(QChar(0x1F)));
}

// An absent field and an empty one hash alike through this, so a card that draws the two
// differently needs a further mark in its hash.
QString orEmpty(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

// The page's reload after a write, for as long as the page lives.
QCoro::Task<> reloadMain(QPointer<AutomationsView> page)
{
    // The page is tested only before the wait, which is enough because nothing after it touches
    // the page.
    if (page)
        co_await page->feed().load();
}

// The pointer is taken by value so that it lives in the coroutine's own frame, beyond the callback
// that started it. A page already gone makes this end at once.
QCoro::Task<> refreshPage(QPointer<AutomationsView> page)
{
    if (page)
        co_await page->refresh();
}

QCoro::Task<> loadArchiveOf(QPointer<AutomationsView> page)
{
    if (page)
        co_await page->archive().load();
}

} // namespace

AutomationsView::AutomationsView(QWidget *parent)
    : QWidget(parent)
    , m_feed(u"webapi/automations"_s)
    , m_archive(u"webapi/automations/archive"_s)
    , m_act(new Act({}, this))
    , m_writes(m_act, [self = QPointer(this)] { return reloadMain(self); })
    , m_tab(mine)
    , m_screen(new Screen(this))
    , m_states(new QWidget)
    , m_statesColumn(new QVBoxLayout(m_states))
    , m_rows(new AutomationRows(m_act))
{
    setObjectName(u"page.automations"_s);
    m_host.act = m_act;
    m_host.writes = &m_writes;
    QPointer self(this);
    // Each card's closure carries a copy of the host, so this callback guards itself with a weak
    // pointer instead of relying on the page being there.
    m_host.doom = [self](const AutomationDoomed &doomed) {
        if (self)
            self->askToDelete(doomed);
    };

    m_screen->setTitle(title());
    m_screen->follow(m_feed);
    m_screen->follow(*m_act);
    m_screen->setRefresh([self] { return refreshPage(self); });

    auto *content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins({});
    m_column->setSpacing(14);
    m_statesColumn->setContentsMargins({});
    m_statesColumn->setSpacing(12);
    m_column->addWidget(m_states);
    m_column->addWidget(m_rows);
    m_column->addStretch(1);
    m_screen->setContent(content);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_screen);

    connect(&m_feed, &FeedBase::changed, this, &AutomationsView::render);
    // The archive can finish loading after the user has moved to another tab; that tab's list does
    // not depend on it and is left alone.
    connect(&m_archive, &FeedBase::changed, this, [this] {
        if (m_tab == archiveTab)
            renderList();
    });
    // A busy key that changes only switches controls on or off in the existing cards; no rows are
    // rebuilt for it.
    connect(m_act, &Act::changed, m_rows, &AutomationRows::followAct);
    // Must come after m_column is filled, since the first pass inserts the picker above the
    // widgets already there.
    render();
}

AutomationsView::~AutomationsView()
{
    // The question belongs to the page; closing it with the page deletes nothing.
    if (m_confirmation) {
        // Cut off before closing, so that the finished signal cannot call closed() on a page that
        // is being destroyed.
        m_confirmation->disconnect(this);
        m_confirmation->close();
    }
}

QString AutomationsView::title()
{
    return L::t(u"אוטומציות"_s, u"Automations"_s);
}

// Gives a shared empty reply while none is held, so callers need no null test. A missing reply and
// an empty one therefore look the same in the lists. Use the reference at once and don't keep it
// across a load.
const AutomationsFeed &AutomationsView::reply() const
{
    static const AutomationsFeed none;
    const AutomationsFeed *value = m_feed.value();
    return value ? *value : none;
}

void AutomationsView::setTab(const QString &tab)
{
    if (tab == m_tab)
        return;
    // Stored before the picker is told: should the picker report the same tag back, the test above
    // ends that second call.
    m_tab = tab;
    if (m_picker)
        m_picker->setValue(tab);
    // Only a missing value triggers a load. An archive already held is shown as it is, and one
    // that never arrived is asked for again at the next opening.
    if (m_tab == archiveTab && !m_archive.value())
        loadArchive();
    renderList();
}

void AutomationsView::loadArchive()
{
    // One load at a time from the tab; a refresh may add its own.
    if (m_archiveAsked)
        return;
    m_archiveAsked = true;
    QPointer self(this);
    // With the page as context, the callback is dropped if the page goes before the load ends.
    QCoro::connect(loadArchiveOf(self), this, [this] {
        m_archiveAsked = false;
        if (m_tab == archiveTab)
            renderList();
    });
    renderList();
}

QCoro::Task<> AutomationsView::refresh()
{
    QPointer self(this);
    co_await m_feed.load();
    // The page may have been destroyed during the wait, so the weak pointer is tested before any
    // member is read. The tab is read now and not at the start, so moving to the archive meanwhile
    // loads it too.
    if (!self || m_tab != archiveTab)
        co_return;
    co_await m_archive.load();
}

void AutomationsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored;
    // they cause no reload.
    if (event->spontaneous())
        return;
    QPointer self(this);
    QCoro::connect(reloadMain(self), this, [] {});
}

void AutomationsView::render()
{
    renderTabs();
    renderList();
}

void AutomationsView::renderTabs()
{
    QStringList wanted {mine, scheduled, once, ideas, archiveTab};
    // The System segment only while the reply carries the list, an empty one too.
    if (reply().systemAutomations)
        wanted.append(systemJobs);
    // Keeps the present picker while the set of segments is unchanged, so an ordinary reload
    // doesn't replace the control under the user's pointer.
    if (m_picker && wanted == m_segments)
        return;
    m_segments = wanted;
    const QHash<QString, QString> titles {
        {mine, L::t(u"שלי"_s, u"Mine"_s)},
        {scheduled, L::t(u"מתוזמן"_s, u"Scheduled"_s)},
        {once, L::t(u"חד־פעמי"_s, u"One-off"_s)},
        {ideas, L::t(u"הצעות"_s, u"Ideas"_s)},
        {archiveTab, L::t(u"ארכיון"_s, u"Archive"_s)},
        {systemJobs, L::t(u"מערכת"_s, u"System"_s)},
    };
    QList<SegmentedPicker::Choice> choices;
    for (const QString &tag : m_segments)
        choices.append({tag, titles.value(tag)});
    auto *picker = new SegmentedPicker(choices, u"automations.tabs"_s);
    picker->setValue(m_tab);
    connect(picker, &SegmentedPicker::picked, this, &AutomationsView::setTab);
    if (m_picker) {
        // replaceWidget() hands back the old layout item, which the caller must delete. The old
        // picker itself remains a child of the page, hence the hiding and deferred deletion that
        // follow.
        delete m_column->replaceWidget(m_picker, picker);
        m_picker->hide();
        m_picker->deleteLater();
    } else {
        m_column->insertWidget(0, picker);
    }
    m_picker = picker;
}

void AutomationsView::renderList()
{
    // The states above the rows are drawn again each time.
    while (QLayoutItem *item = m_statesColumn->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            // Detached at once because deleteLater() waits for the event loop, and until then the
            // old widget would still be found among the children of m_states.
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }

    const AutomationsFeed &feed = reply();
    const AutomationRowHost &host = m_host;
    QList<AutomationRows::Row> rows;

    if (m_tab == mine) {
        if (feed.automations.isEmpty()) {
            m_statesColumn->addWidget(new Placeholder(
                u"bolt.slash"_s, L::t(u"עוד אין אוטומציות משלך."_s, u"No automations of your own yet."_s)));
        }
        // The closures copy the record, since a card may be built long after this reply has been
        // replaced.
        for (const AutomationsFeed::Auto &record : feed.automations) {
            rows.append({u"auto-"_s + QString::number(record.id),
                heightHash({record.title, orEmpty(record.description), orEmpty(record.scheduleDisplay)}),
                [record, host] { return AutomationCards::own(record, host); }, QVariant::fromValue(record)});
        }
    } else if (m_tab == scheduled) {
        for (const AutomationsFeed::Schedule &record : feed.schedules) {
            // A missing `editable` counts as editable. The note enters the hash only when editing
            // is ruled out, so a changed note on an editable schedule doesn't alter it.
            rows.append({u"sched-"_s + record.id,
                heightHash(
                    {record.name, record.schedule, orEmpty(record.nextRunAt), orEmpty(record.expiresAt),
                        record.editable.value_or(true) ? u"1"_s : orEmpty(record.editNote)}),
                [record, host] { return AutomationCards::schedule(record, host); },
                QVariant::fromValue(record)});
        }
    } else if (m_tab == once) {
        for (const AutomationsFeed::OneOff &record : feed.oneOffs.mid(0, oneOffsShown)) {
            rows.append({u"once-"_s + record.id,
                heightHash({record.name, record.state, orEmpty(record.runAt), orEmpty(record.expiresAt)}),
                [record, host] { return AutomationCards::oneOff(record, host); },
                QVariant::fromValue(record)});
        }
    } else if (m_tab == systemJobs) {
        m_statesColumn->addWidget(AutomationCards::systemHeader());
        const QList<AutomationsFeed::SystemJob> jobs
            = feed.systemAutomations.value_or(QList<AutomationsFeed::SystemJob>());
        if (jobs.isEmpty()) {
            m_statesColumn->addWidget(new Placeholder(u"gearshape.2"_s,
                L::t(
                    u"אין אוטומציות מערכת"_s, u"No system automations"_s, u"Системных автоматизаций нет"_s)));
        }
        for (const AutomationsFeed::SystemJob &job : jobs) {
            rows.append({u"sysauto-"_s + job.id,
                heightHash({job.name, orEmpty(job.nameEn), job.schedule, orEmpty(job.scheduleEn),
                    orEmpty(job.action), orEmpty(job.actionEn), orEmpty(job.readyDay), orEmpty(job.error),
                    orEmpty(job.editNote), orEmpty(job.lastRunAt), orEmpty(job.nextRunAt)}),
                [job] { return AutomationCards::systemJob(job); }, QVariant::fromValue(job)});
        }
    } else if (m_tab == archiveTab) {
        // Loading is tested first, so a retry shows the spinner and not the previous failure.
        if (m_archive.loading()) {
            auto *box = new QWidget;
            box->setObjectName(u"automations.archiveLoading"_s);
            auto *boxColumn = new QVBoxLayout(box);
            boxColumn->setContentsMargins(0, 40, 0, 40);
            boxColumn->addWidget(new Spinner(22, [] { return Skins::current().accent; }), 0, Qt::AlignCenter);
            m_statesColumn->addWidget(box);
        } else if (!m_archive.failure().isEmpty()) {
            m_statesColumn->addWidget(new Placeholder(u"exclamationmark.triangle"_s, m_archive.failure()));
        } else if (!m_archive.value() || m_archive.value()->archive.isEmpty()) {
            m_statesColumn->addWidget(new Placeholder(
                u"archivebox"_s, L::t(u"אין עדיין תזמונים בארכיון"_s, u"No archived schedules yet"_s)));
        }
        // Rows still held stay listed under a failure.
        if (const AutomationsArchive *archive = m_archive.value()) {
            for (const AutomationsArchive::Row &row : archive->archive) {
                rows.append({u"arch-"_s + row.id,
                    heightHash({row.name, row.schedule, orEmpty(row.archivedAt), orEmpty(row.lastRunAt)}),
                    [row] { return AutomationCards::archived(row); }, QVariant::fromValue(row)});
            }
        }
    } else {
        // Takes every tag not matched above, `ideas` among them.
        for (const AutomationsFeed::Recommendation &record : feed.recommendations) {
            // The "1" marks that both trigger and action are present. Without it, two present but
            // empty texts would hash like two absent ones.
            rows.append({record.id,
                heightHash({record.title, orEmpty(record.description),
                    record.trigger && record.action ? u"1"_s : QString(), orEmpty(record.trigger),
                    orEmpty(record.action)}),
                [record, host] { return AutomationCards::suggestion(record, host); },
                QVariant::fromValue(record)});
        }
    }
    // Hidden when empty, because a visible widget of no height would still cost the column's 14
    // pixels of spacing above the rows.
    m_states->setVisible(m_statesColumn->count() > 0);
    m_rows->setRows(std::move(rows));
}

void AutomationsView::askToDelete(const AutomationDoomed &doomed)
{
    // One question at a time: a later one replaces it.
    if (m_confirmation) {
        // Disconnected first, otherwise the old question's end could reach closed() and clear the
        // record and pointer that belong to the new one.
        m_confirmation->disconnect(this);
        m_confirmation->close();
    }
    m_doomed = doomed;
    QPushButton *confirm = nullptr;
    QMessageBox *question
        = destructiveQuestion(this, L::t(u"למחוק את האוטומציה?"_s, u"Delete this automation?"_s),
            L::t(u"מחק"_s, u"Delete"_s), u"automations.delete"_s, u'.', &confirm);
    question->setInformativeText(
        doomed.name.isEmpty() ? L::t(u"הפעולה לא הפיכה."_s, u"This cannot be undone."_s) : doomed.name);
    m_confirmation = question;
    // The result code is ignored; the answer is yes only if the button clicked is the one handed
    // back in `confirm`.
    connect(question, &QDialog::finished, this,
        [this, question, confirm] { closed(question->clickedButton() == confirm); });
    // open() returns at once, so the answer arrives later through closed().
    question->open();
}

void AutomationsView::closed(bool confirmed)
{
    // Emptied as it is read, so one answer can start at most one deletion.
    const std::optional<AutomationDoomed> doomed = std::exchange(m_doomed, std::nullopt);
    m_confirmation = nullptr;
    // The write runs on its own; the question does not wait for it.
    if (confirmed && doomed)
        m_writes.remove(*doomed);
}
