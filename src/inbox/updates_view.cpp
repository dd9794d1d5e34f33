/*
 * Shows one section's update reports, optionally narrowed to a type, with spinner, failure and
 * empty states. A selection first shows a cached page where there is one, then load() asks the
 * service and render() redraws everything from the members. Requests overlap freely, so each
 * compares its section and type with the current ones after waiting, and a stamp tells whether the
 * list was replaced meanwhile. Coroutines hold the page through a guarded pointer because it may
 * be destroyed while they are suspended. Opened reports go onto the page stack and hand their
 * decisions back through a callback.
 */
#include "inbox/updates_view.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "app/segmented_picker.h"
#include "app/surface.h"
#include "core/lang.h"
#include "inbox/push_bell.h"
#include "inbox/update_detail.h"
#include "inbox/update_rows.h"
#include "inbox/update_types.h"
#include "inbox/updates_inbox.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/measure_cut.h"
#include "kit/page_stack.h"
#include "kit/skins.h"
#include "kit/spinner.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/title_bar.h"
#include "kit/tint.h"
#include "kit/tone_button.h"
#include "net/api.h"
#include "net/screen.h"
#include "net/session_link.h"
#include "platform/app_phase.h"
#include "work/projects/projects_view.h"

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcPage, "qv.inbox.page")

const QString automations = u"automations"_s;
// Up to this many types the picker is as wide as its longest name; past it, as wide as the
// longest of the first ones, so a reply of thousands of types measures no more than these.
constexpr int typesMeasured = 100;
// Counted in characters, as the upper limit on the picker's minimum contents length.
constexpr int widestType = 40;
const QString projects = u"projects"_s;

QString failureText()
{
    return L::t(u"לא הצלחנו לטעון את העדכונים. נסה שוב."_s, u"Could not load updates. Please try again."_s);
}

const Decoder &pageDecoder()
{
    // One decoder serves the remembered, cached and fetched pages, so they all yield the same
    // response type that the casts below rely on.
    static const Decoder decoder = Decoder::of<UpdatesResponse>();
    return decoder;
}

// The guarded pointer is taken by value, so the coroutine's frame keeps its own copy for as long
// as it runs.
QCoro::Task<> firstPage(QPointer<UpdatesView> self)
{
    if (self)
        co_await self->load(false);
}

QCoro::Task<> earlierPage(QPointer<UpdatesView> self)
{
    if (self)
        co_await self->load(true);
}

QCoro::Task<> recount()
{
    co_await UpdatesInbox::shared().refresh();
}

// A started load ends on its own; the page hears of it only while it lives.
void start(QObject *context, QCoro::Task<> task)
{
    QCoro::connect(std::move(task), context, [] {});
}

ToneButton *linkButton(const QString &text, const QString &id)
{
    auto *button = new ToneButton(
        {u"chevron.forward"_s, false, [] { return Skins::current().accent; }, TextStyle::callout(), 30, 12});
    button->setObjectName(id);
    button->setText(text);
    button->setAccessibleName(text);
    return button;
}

} // namespace

// The selection task: the cached first page of the source at once, then its first page.
QCoro::Task<> selectSection(QPointer<UpdatesView> self, QString section)
{
    if (!self)
        co_return;
    // The first report's section tells whose list is on hand. If the constructor already found
    // this section in memory, the cached read is skipped and the list stays up.
    if (!self->m_data.updates.isEmpty() && self->m_data.updates.first().section == section) {
        self->m_loading = false;
    } else {
        const std::optional<ProjectCache::Decoded> cached
            = co_await ProjectCache::load(UpdatesView::path(section, {}, 0), pageDecoder());
        if (!self || self->m_section != section || !self->m_category.isEmpty())
            co_return; // another selection took over meanwhile
        // Without a cached page this empties the list, so the previous section's reports do not
        // linger under the new heading.
        self->show(cached);
        if (!self->m_data.updates.isEmpty())
            self->m_loading = false;
    }
    self->render();
    co_await self->load(false);
}

// A type change: its cached first page when it has reports and the selection still stands, then
// its first page.
QCoro::Task<> selectCategory(QPointer<UpdatesView> self, QString section, QString category)
{
    if (!self)
        co_return;
    const std::optional<ProjectCache::Decoded> cached
        = co_await ProjectCache::load(UpdatesView::path(section, category, 0), pageDecoder());
    if (!self)
        co_return;
    const auto *value
        = cached && cached->value ? static_cast<const UpdatesResponse *>(cached->value.get()) : nullptr;
    // Unlike a section change, a missing or empty cached page leaves the present list up until the
    // service answers.
    if (value && !value->updates.isEmpty() && self->m_section == section && self->m_category == category) {
        self->show(cached);
        self->render();
    }
    // load() reads the selection of this moment, not the arguments. If the user has moved on, it
    // asks for the newer choice, or returns at once when that request is already running.
    co_await self->load(false);
}

UpdatesView::UpdatesView(QWidget *parent)
    : QWidget(parent)
    , m_section(automations)
    , m_screen(new Screen(this))
    , m_sections(new SegmentedPicker({{automations, L::t(u"אוטומציות"_s, u"Automations"_s)},
                                         {projects, L::t(u"פרויקטים"_s, u"Projects"_s)}},
          u"updates.sections"_s))
    , m_categoryRow(new QWidget)
    , m_categories(new QComboBox)
    , m_types(new UpdateTypes(m_categories))
    , m_progress(new QWidget)
    , m_failureBox(new QWidget)
    , m_failureText(new QLabel)
    , m_rows(new UpdateRows)
    , m_more(new ToneButton(
          {QString(), false, [] { return Skins::current().accent; }, TextStyle::callout(), 32, 14}))
    , m_moreSpinner(new Spinner(18))
    , m_empty(new Card)
    , m_emptyText(new QLabel)
    , m_emptyLink(linkButton(QString(), u"updates.setup"_s))
{
    setObjectName(u"page.updates"_s);
    m_screen->setTitle(title());
    // The refresh handler captures this guarded pointer instead of the page itself, so it does
    // nothing once the page is gone.
    QPointer self(this);
    m_screen->setRefresh([self] { return firstPage(self); });
    m_screen->bar()->addTrailing(new PushBell(m_screen->bar()));

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(2, 4, 2, 4);
    column->setSpacing(16);

    m_sections->setValue(m_section);
    m_sections->setAccessibleName(L::t(u"סוג עדכון"_s, u"Update source"_s));
    connect(m_sections, &SegmentedPicker::picked, this, &UpdatesView::pickSection);
    column->addWidget(m_sections);

    auto *typeLine = new QHBoxLayout(m_categoryRow);
    typeLine->setContentsMargins({});
    typeLine->setSpacing(8);
    auto *typeLabel = new QLabel(L::t(u"סוג"_s, u"Type"_s));
    typeLabel->setFont(TextStyle::subheadline());
    Tint::text(typeLabel, &Skin::dim);
    typeLine->addWidget(typeLabel);
    m_categories->setObjectName(u"updates.category"_s);
    m_categories->setAccessibleName(typeLabel->text());
    m_categories->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_categories->setModel(m_types);
    typeLine->addWidget(m_categories);
    typeLine->addStretch(1);
    // activated comes from the user's choice and not from setCurrentIndex(), so renderCategories()
    // cannot trigger a load. The item data is the type key, empty for the first row.
    connect(m_categories, &QComboBox::activated, this,
        [this](int index) { pickCategory(m_categories->itemData(index).toString()); });
    column->addWidget(m_categoryRow);

    m_progress->setObjectName(u"updates.loading"_s);
    auto *progressLine = new QVBoxLayout(m_progress);
    progressLine->setContentsMargins(32, 32, 32, 32);
    progressLine->addWidget(new Spinner(22), 0, Qt::AlignCenter);
    column->addWidget(m_progress);

    m_failureBox->setObjectName(u"updates.failureBox"_s);
    auto *failureLine = new QVBoxLayout(m_failureBox);
    failureLine->setContentsMargins({});
    failureLine->setSpacing(10);
    m_failureText->setObjectName(u"updates.failure"_s);
    m_failureText->setWordWrap(true);
    m_failureText->setFont(TextStyle::callout());
    Tint::text(m_failureText, Ink::pink());
    failureLine->addWidget(m_failureText);
    auto *retry = new ToneButton(
        {u"arrow.clockwise"_s, false, [] { return Skins::current().accent; }, TextStyle::callout(), 30, 12});
    retry->setObjectName(u"updates.retry"_s);
    retry->setText(L::t(u"נסה שוב"_s, u"Try again"_s));
    retry->setAccessibleName(retry->text());
    connect(retry, &QAbstractButton::clicked, this, [this] { start(this, firstPage(this)); });
    failureLine->addWidget(retry, 0, Qt::AlignLeading);
    column->addWidget(m_failureBox);

    connect(m_rows, &UpdateRows::opened, this, &UpdatesView::open);
    column->addWidget(m_rows);
    m_more->setObjectName(u"updates.more"_s);
    m_more->setText(L::t(u"עדכונים קודמים"_s, u"Earlier updates"_s));
    m_more->setAccessibleName(m_more->text());
    connect(m_more, &QAbstractButton::clicked, this, [this] { start(this, earlierPage(this)); });
    column->addWidget(m_more, 0, Qt::AlignHCenter);
    m_moreSpinner->setObjectName(u"updates.more.busy"_s);
    column->addWidget(m_moreSpinner, 0, Qt::AlignHCenter);

    m_empty->setObjectName(u"updates.empty"_s);
    auto *emptyTitle = new QWidget;
    auto *emptyLine = new QHBoxLayout(emptyTitle);
    emptyLine->setContentsMargins({});
    emptyLine->setSpacing(8);
    emptyLine->addWidget(new SymbolView(u"tray"_s, 17, [] { return Skins::current().text; }));
    auto *emptyLabel = new QLabel(L::t(u"עוד אין עדכונים"_s, u"No updates yet"_s));
    emptyLabel->setFont(TextStyle::headline());
    Tint::text(emptyLabel, &Skin::text);
    emptyLine->addWidget(emptyLabel, 1);
    m_empty->add(emptyTitle);
    m_emptyText->setObjectName(u"updates.empty.text"_s);
    m_emptyText->setWordWrap(true);
    m_emptyText->setFont(TextStyle::subheadline());
    Tint::text(m_emptyText, &Skin::dim);
    m_empty->add(m_emptyText);
    connect(m_emptyLink, &QAbstractButton::clicked, this, &UpdatesView::openEmptyLink);
    m_empty->content()->addWidget(m_emptyLink, 0, Qt::AlignLeading);
    column->addWidget(m_empty);
    column->addStretch(1);
    m_screen->setContent(content);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_screen);

    // The page becoming active again reads the first page anew.
    connect(&AppPhase::shared(), &AppPhase::changed, this, [this](bool active) {
        // Visibility is tested when the signal arrives, so a hidden page does not load here.
        if (active && isVisible())
            start(this, firstPage(this));
    });

    // From memory only: no disk, no network.
    show(ProjectCache::remembered(
        path(automations, {}, 0), SessionLink::shared().currentUser(), pageDecoder()));
    // Remembered reports are shown at once; with none, the page opens on the spinner.
    m_loading = m_data.updates.isEmpty();
    render();
}

QString UpdatesView::title()
{
    return L::t(u"עדכונים"_s, u"Updates"_s);
}

QString UpdatesView::path(const QString &section, const QString &category, qint64 before)
{
    return u"webapi/updates?section="_s + section + u"&category="_s + category + u"&before="_s
        + QString::number(before);
}

void UpdatesView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show starts the selection. Spontaneous events come from the window system,
    // such as a restored window, and do not count as opening the page.
    if (m_started || event->spontaneous())
        return;
    m_started = true;
    startSection();
}

void UpdatesView::startSection()
{
    // A type filter does not carry over into another section.
    m_category.clear();
    QPointer self(this);
    start(this, selectSection(self, m_section));
}

void UpdatesView::pickSection(const QString &section)
{
    // Picking the current section again does not reload it, and any word but the two known ones is
    // ignored.
    if (section == m_section || (section != automations && section != projects))
        return;
    m_section = section;
    m_sections->setValue(section);
    startSection();
}

void UpdatesView::pickCategory(const QString &category)
{
    if (category == m_category)
        return;
    // Must be set before the task starts, because selectCategory() and load() compare their own
    // copy with this member after waiting.
    m_category = category;
    renderCategories();
    QPointer self(this);
    start(this, selectCategory(self, m_section, m_category));
}

// Fills the page's data from a cached answer. Unlike QWidget::show(), it has no effect on the
// widget's visibility.
void UpdatesView::show(const std::optional<ProjectCache::Decoded> &cached)
{
    if (cached && cached->value)
        replace(*static_cast<const UpdatesResponse *>(cached->value.get()), cached->digest);
    else
        replace({}, {});
}

// The whole list is exchanged only here, so the data, its digest and the list stamp change
// together.
void UpdatesView::replace(UpdatesResponse data, QString digest)
{
    m_data = std::move(data);
    m_shown = std::move(digest);
    // Earlier pages asked for the list shown until now have no place in this one.
    m_list.next();
}

// Loads the first page of the current selection, or the page after the last one shown when more is
// set. The arguments of the request are copied first, since the members may change during the wait
// and decide afterwards whether the answer still applies.
QCoro::Task<> UpdatesView::load(bool more)
{
    QPointer self(this);
    const QString section = m_section;
    const QString category = m_category;
    const QString key = section + u'|' + category;
    qint64 cursor = 0;
    // Taken before the wait, so an earlier page can tell whether the list it extends has been
    // replaced.
    const NewestStamp::Ticket list = m_list.current();
    if (!more) {
        // One first-page request per selection at a time. Another selection has another key, so it
        // may start while the older request is still running.
        if (m_inFlight == key)
            co_return;
        m_inFlight = key;
        // With reports already on show the reload is silent; the spinner is for an empty list.
        m_loading = m_data.updates.isEmpty();
    } else {
        // Earlier pages come one at a time, and only while the last answer gave a cursor to
        // continue from.
        if (m_moreBusy || !m_data.nextBefore)
            co_return;
        m_moreBusy = true;
        cursor = *m_data.nextBefore;
    }
    render();

    std::shared_ptr<const UpdatesResponse> page;
    QString digest;
    bool cancelled = false;
    try {
        const API::Page answer = co_await API::page(path(section, category, cursor), pageDecoder());
        // The copy kept on the device stands in for an unreachable service: no news.
        if (answer.offline)
            std::rethrow_exception(answer.offline);
        page = std::static_pointer_cast<const UpdatesResponse>(answer.value);
        digest = answer.digest;
    } catch (const std::exception &error) {
        // A cancelled request is remembered apart from a failure, so that it shows no error text.
        cancelled = API::cancelled(std::current_exception());
        qInfo(lcPage) << "updates page not loaded:" << error.what();
    } catch (...) {
        cancelled = API::cancelled(std::current_exception());
    }
    // The page may have been destroyed during the wait, so no member can be touched before this
    // check.
    if (!self)
        co_return;

    // An answer for a selection the user has left is neither shown nor reported as a failure.
    const bool selected = m_section == section && m_category == category;
    if (page && selected) {
        if (more) {
            // If the list was replaced meanwhile, both the reports and the cursor of this page are
            // dropped, since they continue a list that is no longer there.
            if (m_list.isNewest(list)) {
                // Reports already listed are skipped, as are repeats within the page. With 9, 8, 7
                // on show, a page of 7, 6 adds only 6.
                QSet<qint64> shown;
                for (const UpdateReport &report : std::as_const(m_data.updates))
                    shown.insert(report.id);
                for (const UpdateReport &report : page->updates) {
                    if (!shown.contains(report.id)) {
                        shown.insert(report.id);
                        m_data.updates.append(report);
                    }
                }
                // Moves on even when the page added nothing new. An empty value hides the button
                // for earlier updates.
                m_data.nextBefore = page->nextBefore;
            }
        } else if (m_data.updates.isEmpty() || digest != m_shown) {
            // Reached when the list is empty or the first page's digest differs. An unchanged
            // first page leaves the list alone, and with it the earlier pages added below; a
            // changed one goes back to the first page only.
            replace(*page, digest);
        }
        m_failure.clear();
        // The recount is tied to the shared inbox, not to this page, so it goes on if the page
        // closes.
        start(&UpdatesInbox::shared(), recount());
    } else if (!page && selected && !cancelled && m_data.updates.isEmpty()) {
        // The error text is kept for an empty list; when reports are on show, a failed reload
        // leaves them as they are.
        m_failure = failureText();
    }
    m_loading = false;
    // The in-flight key is cleared only if it is still this request's own, because a newer
    // selection may have put its key there.
    if (more)
        m_moreBusy = false;
    else if (m_inFlight == key)
        m_inFlight.clear();
    render();
}

void UpdatesView::onDecided(qint64 id, const UpdateReport::Action &action)
{
    // Updates the page's own copy, so the row loses its waiting pill without a reload. An id that
    // is no longer listed changes nothing.
    for (UpdateReport &report : m_data.updates) {
        if (report.id == id) {
            report.action = action;
            render();
            return;
        }
    }
}

void UpdatesView::open(const UpdateReport &report)
{
    PageStack *stack = PageStack::of(this);
    if (!stack)
        return;
    // The detail may outlive this page, so its callback holds a guarded pointer and the plain id
    // instead of a reference to the row's report.
    QPointer self(this);
    const qint64 id = report.id;
    auto *detail = new UpdateDetail(report, [self, id](const UpdateReport::Action &action) {
        if (self)
            self->onDecided(id, action);
    });
    stack->push(detail, UpdateDetail::title(), u"update."_s + QString::number(id));
}

void UpdatesView::openEmptyLink()
{
    // The target depends on the section at the time of the click, which is the same test render()
    // uses for the button's text.
    PageStack *stack = PageStack::of(this);
    if (!stack)
        return;
    if (m_section == projects)
        stack->push(new ProjectsView, ProjectsView::title(), u"projects"_s);
    else
        stack->push(Surface(Surface::Autos).view(), Surface(Surface::Autos).title(), u"automations"_s);
}

void UpdatesView::renderCategories()
{
    m_categoryRow->setVisible(!m_data.categories.isEmpty());
    // Resetting the model loses the picker's current row, so it happens only for different keys,
    // and the row is set again below.
    if (m_types->keys() != m_data.categories) {
        const QSignalBlocker quiet(m_categories);
        m_types->setKeys(m_data.categories);
        // The row count includes the entry for all types, so the limit of 100 is reached with 99
        // keys.
        if (m_types->rowCount() <= typesMeasured) {
            m_categories->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        } else {
            qsizetype longest = 0;
            for (int row = 0; row < typesMeasured; ++row)
                longest = std::max(longest, m_types->name(row).size());
            // A longest name of 12 characters reserves 12, one of 55 reserves 40. Longer names
            // further down the list are not measured.
            m_categories->setMinimumContentsLength(int(std::min<qsizetype>(longest, widestType)));
            m_categories->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        }
    }
    // A chosen type that the answer does not list shows as the first row; m_category itself stays
    // unchanged.
    const int at = m_types->rowOf(m_category);
    // The blocker in the branch above has already ended with its scope, so changing the row needs
    // one of its own.
    const QSignalBlocker quiet(m_categories);
    m_categories->setCurrentIndex(at >= 0 ? at : 0);
}

void UpdatesView::render()
{
    renderCategories();
    // Exactly one of four states is visible: loading comes first, then failure, then the list, and
    // the empty card takes what remains.
    const bool failed = !m_loading && !m_failure.isEmpty();
    const bool listed = !m_loading && !failed && !m_data.updates.isEmpty();
    m_progress->setVisible(m_loading);
    m_failureBox->setVisible(failed);
    m_failureText->setText(m_failure);
    m_rows->setVisible(listed);
    // Outside the listed state the rows are emptied as well as hidden. Passing an unchanged list
    // is cheap, since setReports() compares before it reloads.
    m_rows->setReports(listed ? m_data.updates : QList<UpdateReport> {});
    // The button and its spinner take turns: both need a cursor for earlier reports, and
    // m_moreBusy picks which of them shows.
    m_more->setVisible(listed && m_data.nextBefore && !m_moreBusy);
    m_more->setEnabled(!m_moreBusy);
    m_moreSpinner->setVisible(listed && m_data.nextBefore && m_moreBusy);
    const bool empty = !m_loading && !failed && !listed;
    m_empty->setVisible(empty);
    if (empty) {
        const bool ofProjects = m_section == projects;
        m_emptyText->setText(ofProjects
                ? L::t(u"הוסף פרויקט והגדר בדיקות התקדמות. העדכונים שלו יופיעו כאן."_s,
                    u"Add a project and set up progress checks. Its updates will appear here."_s)
                : L::t(
                    u"כדי לקבל כאן עדכונים, צריך להגדיר אוטומציות. כשהן ירוצו, הדוחות שלהן יופיעו כאן לפי סוג."_s,
                    u"Set up automations to receive updates here. When they run, their reports will appear "
                    u"here, organized by type."_s));
        // One button serves both sections, so its object name changes along with its text and
        // target.
        m_emptyLink->setObjectName(ofProjects ? u"updates.projects.setup"_s : u"updates.setup"_s);
        m_emptyLink->setText(ofProjects ? L::t(u"פתח פרויקטים"_s, u"Open projects"_s)
                                        : L::t(u"הגדר אוטומציות"_s, u"Set up automations"_s));
        m_emptyLink->setAccessibleName(m_emptyLink->text());
    }
}
