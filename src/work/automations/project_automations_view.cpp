/*
 * Shows a project's linked automations as cards, with a header for linking or creating one and a
 * chooser for those on offer. load() asks m_feed for the page, settle() stores the outcome in
 * m_data or m_failure, and render() redraws from them. The buttons that write go through change(),
 * which posts, reloads and leaves a note. Those writes run in m_act, and while it is busy
 * renderBusy() disables the cards and the link buttons. Cards and chooser rows survive between
 * renders and are matched to their automations by position.
 */
#include "work/automations/project_automations_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QUuid>
#include <QVBoxLayout>

#include "core/bidi.h"
#include "core/dates.h"
#include "core/qv_date.h"
#include "kit/retire.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_button.h"
#include "net/act.h"
#include "net/api.h"
#include "net/screen.h"
#include "work/automations/project_automation_editor.h"
#include "work/records/project_chat_link.h"

using namespace Qt::StringLiterals;

namespace {

// Minimum height of a card's two button rows and of a chooser row.
constexpr int rowHeight = 44;
constexpr int columnGap = 12;

// One text for whatever made the load fail; settle() decides when it is shown.
QString loadFailure()
{
    return L::t(u"לא ניתן לטעון את האוטומציות."_s, u"Could not load automations."_s,
        u"Не удалось загрузить автоматизации."_s);
}

QString startedNote()
{
    return L::t(u"האוטומציה הופעלה. התוצאה תופיע בשיחת הפרויקט."_s,
        u"Automation started. Its result will appear in the project chat."_s,
        u"Результат появится в чате проекта."_s);
}

QString savedNote()
{
    return L::t(u"נשמר"_s, u"Saved"_s, u"Сохранено"_s);
}

// Plain text, so a title or description that looks like markup is shown as written. The name may
// be empty here, as the cards name their labels later.
QLabel *automationLabel(const QFont &font, Tone Skin::*colour, const QString &name)
{
    auto *made = new QLabel;
    made->setObjectName(name);
    made->setFont(font);
    made->setTextFormat(Qt::PlainText);
    made->setWordWrap(true);
    Tint::text(made, colour);
    return made;
}

// The tone is a function, so the skin's accent is looked up when the function is called and not
// fixed at the moment the button is made.
ToneButton *button(
    const QString &name, const QString &text, const QString &symbol = {},
    std::function<Tone()> tone = [] { return Skins::current().accent; })
{
    ToneButton::Look look;
    look.symbol = symbol;
    look.tone = std::move(tone);
    look.font = TextStyle::subheadline();
    look.height = 34;
    auto *made = new ToneButton(look);
    made->setObjectName(name);
    made->setText(text);
    made->setAccessibleName(text);
    made->setCursor(Qt::PointingHandCursor);
    return made;
}

} // namespace

// One linked automation: what it is, when it runs, and its controls.
class ProjectAutomationsView::AutomationCard : public Card
{
public:
    // The widgets start without names and mostly without texts, because a card is refilled with
    // another automation when the list changes; setAutomation() supplies both. The click handlers
    // read m_automation at the time of the press, so they follow such a change without being
    // connected again.
    explicit AutomationCard(ProjectAutomationsView *view)
        : m_title(automationLabel(TextStyle::headline(), &Skin::text, {}))
        , m_description(automationLabel(TextStyle::footnote(), &Skin::dim, {}))
        , m_kind(automationLabel(TextStyle::caption(), &Skin::dim, {}))
        , m_schedule(automationLabel(TextStyle::caption(), &Skin::dim, {}))
        , m_state(automationLabel(TextStyle::caption(), &Skin::dim, {}))
        , m_next(automationLabel(TextStyle::caption(), &Skin::dim, {}))
        , m_run(button({}, L::t(u"הפעלה עכשיו"_s, u"Run now"_s, u"Запустить"_s), u"play.fill"_s))
        , m_edit(button({}, L::t(u"תזמון"_s, u"Schedule"_s, u"Расписание"_s), u"clock"_s))
        , m_enabled(button({}, QString()))
        , m_unlink(
              button({}, L::t(u"הסרת הקישור"_s, u"Unlink"_s, u"Отвязать"_s), {}, [] { return Ink::red(); }))
    {
        add(m_title);
        add(m_description);
        add(m_kind);
        add(m_schedule);
        add(m_state);
        add(m_next);
        auto *first = new QHBoxLayout;
        first->addWidget(m_run);
        first->addStretch(1);
        first->addWidget(m_edit);
        auto *firstRow = new QWidget;
        firstRow->setLayout(first);
        firstRow->setMinimumHeight(rowHeight);
        first->setContentsMargins({});
        add(firstRow);
        auto *second = new QHBoxLayout;
        second->setContentsMargins({});
        second->addWidget(m_enabled);
        second->addStretch(1);
        second->addWidget(m_unlink);
        auto *secondRow = new QWidget;
        secondRow->setLayout(second);
        secondRow->setMinimumHeight(rowHeight);
        add(secondRow);

        connect(m_run, &QAbstractButton::clicked, view, [this, view] {
            // A fresh id for every press: each press is a run of its own.
            QJsonObject fields;
            fields.insert(u"client_request_id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces));
            view->change(u"run"_s, m_automation, fields);
        });
        connect(m_edit, &QAbstractButton::clicked, view, [this, view] { view->openEditor(m_automation); });
        connect(m_enabled, &QAbstractButton::clicked, view, [this, view] {
            QJsonObject fields;
            // Sends the wanted state, the opposite of the one the card shows, and not a bare
            // request to toggle.
            fields.insert(u"enabled"_s, !m_automation.enabled);
            view->change(u"enabled"_s, m_automation, fields);
        });
        connect(m_unlink, &QAbstractButton::clicked, view, [this, view] {
            QJsonObject fields;
            fields.insert(u"linked"_s, false);
            // Unlinking has no action name, so change() posts it to the automations path itself,
            // as linking does with true.
            view->change(QString(), m_automation, fields);
        });
    }

    void setAutomation(const ProjectAutomation &automation)
    {
        // The handlers act on this copy, so it has to be replaced together with the texts;
        // otherwise a press would write to the automation shown here before.
        m_automation = automation;
        const QString prefix = u"project.auto."_s;
        // The names carry the key, so a card that is reused must be renamed: for the key "job:5"
        // the run button becomes "project.auto.run.job:5".
        setObjectName(prefix + u"card."_s + automation.key);
        m_title->setObjectName(prefix + u"title."_s + automation.key);
        m_run->setObjectName(prefix + u"run."_s + automation.key);
        m_edit->setObjectName(prefix + u"schedule."_s + automation.key);
        m_enabled->setObjectName(prefix + u"enabled."_s + automation.key);
        m_unlink->setObjectName(prefix + u"unlink."_s + automation.key);
        m_schedule->setObjectName(prefix + u"line."_s + automation.key);
        m_state->setObjectName(prefix + u"state."_s + automation.key);
        m_next->setObjectName(prefix + u"next."_s + automation.key);
        m_kind->setObjectName(prefix + u"kind."_s + automation.key);

        m_title->setText(automation.title);
        m_description->setText(automation.description);
        m_description->setVisible(!automation.description.isEmpty());
        m_kind->setText(kindWord(automation.kind));
        // A manual automation has no timetable, so its schedule line, its state and the pause
        // button are hidden.
        const bool scheduled = automation.kind != u"manual"_s;
        m_schedule->setText(scheduleLine(automation, L::current()));
        m_schedule->setVisible(scheduled);
        m_state->setText(automation.enabled ? L::t(u"פעיל"_s, u"Active"_s, u"Активно"_s)
                                            : L::t(u"מושהה"_s, u"Paused"_s, u"Приостановлено"_s));
        m_state->setVisible(scheduled);
        // No value means that there is no next run to tell of, and the label is hidden instead of
        // leaving an empty line.
        const auto next = nextRunLine(automation, QLocale::system(), QTimeZone::systemTimeZone());
        m_next->setText(next.value_or(QString()));
        m_next->setVisible(next.has_value());
        // The button names what a press will do, so it reads the opposite way to m_state: "Pause"
        // beside "Active".
        const QString toggle = automation.enabled ? L::t(u"השהיה"_s, u"Pause"_s, u"Приостановить"_s)
                                                  : L::t(u"המשך"_s, u"Resume"_s, u"Возобновить"_s);
        m_enabled->setText(toggle);
        m_enabled->setAccessibleName(toggle);
        m_enabled->setVisible(scheduled);
        // The new word may need a different width, so the layout is told to ask for the button's
        // size again.
        m_enabled->updateGeometry();
    }

private:
    ProjectAutomation m_automation;
    QLabel *m_title;
    QLabel *m_description;
    QLabel *m_kind;
    QLabel *m_schedule;
    QLabel *m_state;
    QLabel *m_next;
    ToneButton *m_run;
    ToneButton *m_edit;
    ToneButton *m_enabled;
    ToneButton *m_unlink;
};

// An automation the chooser offers: its title and "Link".
class ProjectAutomationsView::ChooserRow : public QWidget
{
public:
    // A row belongs to one automation for its whole life; renderChooser() builds new rows when the
    // list changes instead of refilling these.
    ChooserRow(const ProjectAutomation &automation, ProjectAutomationsView *view)
        : m_title(automation.title)
        , m_link(button(u"project.auto.link."_s + automation.key, L::t(u"קישור"_s, u"Link"_s, u"Связать"_s)))
    {
        setObjectName(u"project.auto.row."_s + automation.key);
        setMinimumHeight(rowHeight);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins({});
        QLabel *title = automationLabel(TextStyle::body(), &Skin::text, {});
        // One line: hundreds of wrapping labels would be measured at every keystroke.
        title->setWordWrap(false);
        title->setText(automation.title);
        row->addWidget(title, 1);
        row->addWidget(m_link);
        // The automation is captured as a copy, because the constructor's reference may no longer
        // be valid when the button is pressed.
        connect(m_link, &QAbstractButton::clicked, view, [view, automation] {
            QJsonObject fields;
            fields.insert(u"linked"_s, true);
            view->change(QString(), automation, fields);
            // The chooser closes at once; the write's outcome shows on the page.
            view->m_choosing = false;
            view->render();
        });
    }

    const QString &title() const { return m_title; }
    ToneButton *link() const { return m_link; }

private:
    // Kept beside the label so that filter() can match on it.
    QString m_title;
    ToneButton *m_link;
};

ProjectAutomationsView::Payload ProjectAutomationsView::Payload::decode(const Json &json)
{
    Fields<Payload> f(json);
    return {f.req<QList<ProjectAutomation>>(u"linked"_s), f.req<QList<ProjectAutomation>>(u"available"_s)};
}

// Builds the whole page once; later changes fill, show or hide its parts. No request is sent from
// here, since showEvent() starts the load.
ProjectAutomationsView::ProjectAutomationsView(qint64 id, QWidget *parent)
    : QWidget(parent)
    , m_id(id)
    , m_act(new Act({}, this))
    , m_feed(path(id))
    , m_screen(new Screen(this))
{
    setObjectName(u"page.project.automations."_s + QString::number(id));
    // A failure keeps the last page for the next good load, and is said over it.
    m_feed.setKeepsContentOnFailure(true);
    // A page the feed already holds is shown at once, so the view opens with content instead of a
    // loading state while the new load runs.
    if (const Payload *remembered = m_feed.value())
        m_data = *remembered;
    connect(&m_feed, &FeedBase::settled, this, &ProjectAutomationsView::settle);
    setWindowTitle(title());
    m_screen->setTitle(title());
    m_screen->setRefresh([this] { return load(); });
    m_screen->follow(*m_act);

    auto *content = new QWidget;
    content->setObjectName(u"project.auto.content"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins({});
    column->setSpacing(columnGap);

    // 1. The header: link, create, the chat, and the last write's note.
    auto *head = new Card(content);
    head->setObjectName(u"project.auto.head"_s);
    ToneButton *choose = button(u"project.auto.choose"_s,
        L::t(u"קישור אוטומציה קיימת"_s, u"Link existing"_s, u"Связать существующую"_s), u"link"_s);
    ToneButton *create = button(u"project.auto.create"_s,
        L::t(u"אוטומציה חדשה"_s, u"New automation"_s, u"Новая автоматизация"_s), u"plus"_s);
    ToneButton *chat = button(u"project.auto.chat"_s,
        L::t(u"תוצאות בשיחת הפרויקט"_s, u"Results in project chat"_s, u"Результаты в чате проекта"_s),
        u"bubble.left.and.bubble.right"_s);
    // Leading alignment keeps the buttons at their own width instead of stretching them across the
    // card.
    head->content()->addWidget(choose, 0, Qt::AlignLeading);
    head->content()->addWidget(create, 0, Qt::AlignLeading);
    head->content()->addWidget(chat, 0, Qt::AlignLeading);
    m_noteLabel = automationLabel(TextStyle::footnote(), &Skin::dim, u"project.auto.status"_s);
    head->add(m_noteLabel);
    column->addWidget(head);

    // 2. The chooser.
    m_chooser = new Card(content);
    m_chooser->setObjectName(u"project.auto.chooser"_s);
    m_search = new QLineEdit;
    m_search->setObjectName(u"project.auto.search"_s);
    const QString searchText = L::t(u"חיפוש אוטומציות"_s, u"Search automations"_s, u"Поиск автоматизаций"_s);
    m_search->setPlaceholderText(searchText);
    m_search->setAccessibleName(searchText);
    m_search->setClearButtonEnabled(true);
    // Absolute, since Qt would mirror a plain AlignRight to the left in a right-to-left layout.
    if (L::current() == L::Language::He)
        m_search->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    m_chooser->add(m_search);
    // The rows have a holder of their own, which filter() hides during its changes without
    // touching the search field above it.
    auto *rows = new QWidget;
    m_chooserRows = new QVBoxLayout(rows);
    m_chooserRows->setContentsMargins({});
    m_chooserRows->setSpacing(2);
    m_chooser->add(rows);
    m_nothingFound = automationLabel(TextStyle::footnote(), &Skin::dim, u"project.auto.none"_s);
    m_nothingFound->setText(
        L::t(u"לא נמצאו אוטומציות."_s, u"No automations found."_s, u"Автоматизации не найдены."_s));
    m_chooser->add(m_nothingFound);
    column->addWidget(m_chooser);

    // 3. Nothing linked yet.
    m_empty = new Card(content);
    m_empty->setObjectName(u"project.auto.empty"_s);
    QLabel *emptyText = automationLabel(TextStyle::subheadline(), &Skin::dim, {});
    emptyText->setText(L::t(u"עדיין אין אוטומציות מקושרות."_s, u"No linked automations yet."_s,
        u"Пока нет связанных автоматизаций."_s));
    m_empty->add(emptyText);
    column->addWidget(m_empty);

    // 4. One card per linked automation.
    m_cardColumn = new QVBoxLayout;
    m_cardColumn->setSpacing(columnGap);
    column->addLayout(m_cardColumn);
    column->addStretch(1);

    m_screen->setContent(content);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_screen);

    connect(choose, &QAbstractButton::clicked, this, [this] {
        m_choosing = !m_choosing;
        render();
    });
    // No automation means that the editor creates a new one.
    connect(create, &QAbstractButton::clicked, this, [this] { openEditor(std::nullopt); });
    connect(chat, &QAbstractButton::clicked, this,
        [this] { ProjectChatLink::open(this, m_id, L::t(u"פרויקט"_s, u"Project"_s), std::nullopt); });
    // Typing needs no request and no full render: it shows or hides rows that exist already.
    connect(m_search, &QLineEdit::textChanged, this, [this] { filter(); });
    // A change in the write's progress affects which controls are enabled, so the cards' texts are
    // left alone.
    connect(m_act, &Act::changed, this, [this] { renderBusy(); });
    render();
}

ProjectAutomationsView::~ProjectAutomationsView() = default;

QString ProjectAutomationsView::title()
{
    return L::t(u"אוטומציות מקושרות"_s, u"Linked automations"_s, u"Связанные автоматизации"_s);
}

ProjectAutomationEditor *ProjectAutomationsView::editor() const
{
    return m_editor;
}

// Project 7 gives "webapi/projects/7/automations". The feed reads this path, and change() posts to
// it or to a path below it. Being static, it can be used in the constructor's initialiser list.
QString ProjectAutomationsView::path(qint64 id)
{
    return u"webapi/projects/"_s + QString::number(id) + u"/automations"_s;
}

// Finds the search text anywhere in the title whatever its case, so "REP" matches "Weekly report".
// Spaces in the search count as typed.
bool ProjectAutomationsView::matches(const QString &title, const QString &search, const QLocale &locale)
{
    if (search.isEmpty())
        return true;
    return locale.toLower(title).contains(locale.toLower(search), Qt::CaseInsensitive);
}

QString ProjectAutomationsView::kindWord(const QString &kind)
{
    if (kind == u"manual"_s)
        return L::t(u"לפי דרישה"_s, u"Manual"_s, u"Вручную"_s);
    if (kind == u"once"_s)
        return L::t(u"חד פעמי"_s, u"One-off"_s, u"Однократно"_s);
    // Every kind other than the two above reads as recurring, including one this code does not
    // know.
    return L::t(u"חוזר"_s, u"Recurring"_s, u"Повторяется"_s);
}

// Hebrew shows the automation's ready-made schedule text as it stands. The other languages show
// the spec with its zone, such as "daily at 09:00 · Europe/Berlin".
QString ProjectAutomationsView::scheduleLine(const ProjectAutomation &automation, L::Language language)
{
    if (language == L::Language::He)
        return automation.schedule;
    return automation.scheduleSpec + u" · "_s + automation.timezone;
}

// Gives nothing for a paused automation, for one without a next run and for a time that cannot be
// parsed. The locale and zone come from the caller, so a run at 07:00 UTC reads as 09:00 in a zone
// two hours ahead, whatever the device is set to.
std::optional<QString> ProjectAutomationsView::nextRunLine(
    const ProjectAutomation &automation, const QLocale &locale, const QTimeZone &zone)
{
    if (!automation.enabled || !automation.nextRunAt)
        return std::nullopt;
    const std::optional<QDateTime> at = QVDate::parse(*automation.nextRunAt);
    if (!at)
        return std::nullopt;
    const QDateTime local = at->toTimeZone(zone);
    // Isolated, so a date in the device's language keeps its order inside a label in another one.
    return L::t(u"ההפעלה הבאה: "_s, u"Next run: "_s, u"Следующий запуск: "_s)
        + Bidi::isolated(Dates::abbreviatedMoment(local, locale));
}

// Just waits for the feed; the result reaches m_data through settle(), which listens to the feed's
// signal.
QCoro::Task<> ProjectAutomationsView::load()
{
    co_await m_feed.load();
}

void ProjectAutomationsView::settle(bool fetched)
{
    // A held page alone is not enough, because the feed keeps its old one after a failure: without
    // the check on fetched, a failed load would clear m_failure as if it had succeeded. On failure
    // m_data is left as it was, so the old page stays.
    if (const Payload *page = m_feed.value(); fetched && page) {
        m_data = *page;
        m_failure.clear();
    } else if (!m_feed.failure().isEmpty()) {
        // A sign-out or a cancel says nothing; every other failure reads the page's one text.
        m_failure = loadFailure();
    }
    render();
}

// Runs one write on an automation. The caller's fields get the key added, and the action becomes
// the last part of the path: "run" for project 7 posts to "webapi/projects/7/automations/run",
// while an empty action posts to the page's own path. A run gets its own note, since its result
// appears in the chat and not here; the other writes read as saved.
void ProjectAutomationsView::change(
    const QString &action, const ProjectAutomation &automation, QJsonObject fields)
{
    fields.insert(u"key"_s, automation.key);
    const QString target = action.isEmpty() ? path(m_id) : path(m_id) + u"/"_s + action;
    const QString note = action == u"run"_s ? startedNote() : savedNote();
    m_act->run(automation.key, [self = QPointer(this), target, fields, note]() -> QCoro::Task<> {
        co_await API::post(target, fields);
        // The view may be destroyed during either wait, so the pointer is checked after both
        // before it is used.
        if (!self)
            co_return;
        co_await self->load();
        if (!self)
            co_return;
        // Said even when the reload failed: the write itself went through.
        self->m_note = note;
        self->render();
    });
}

void ProjectAutomationsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored, and does not reload. A show made by the program does, so returning to the page
    // refreshes it. Nothing needs to follow the load here, hence the empty callback.
    if (!event->spontaneous())
        QCoro::connect(load(), this, [] {});
}

void ProjectAutomationsView::openEditor(std::optional<ProjectAutomation> automation)
{
    // One editor at a time: another press while one is open changes nothing.
    if (m_editor)
        return;
    m_editor = new ProjectAutomationEditor(
        m_id, std::move(automation),
        [self = QPointer(this)]() -> QCoro::Task<> {
            if (self)
                co_await self->load();
        },
        this);
    // Deleted on closing, so the next opening starts from the automation as it is then and not
    // from old input.
    m_editor->setAttribute(Qt::WA_DeleteOnClose);
    m_editor->open();
}

// Redraws the page from m_data, m_failure, m_note and m_choosing. Loading shows just until there
// is a page or a failure; a later reload leaves the old content in view. renderBusy() comes last
// because the two calls before it may have made new rows and cards, whose enabled state is still
// to be set.
void ProjectAutomationsView::render()
{
    m_screen->setLoading(!m_data && m_failure.isEmpty());
    m_screen->setFailure(m_failure);
    m_noteLabel->setText(m_note);
    m_noteLabel->setVisible(!m_note.isEmpty());
    renderChooser();
    renderCards();
    renderBusy();
}

void ProjectAutomationsView::renderChooser()
{
    m_chooser->setVisible(m_choosing && m_data);
    if (!m_data)
        return;
    const QList<ProjectAutomation> &available = m_data->available;
    // Rows are rebuilt only when the offered list differs, as there may be hundreds of them and
    // render() runs after much smaller changes.
    if (available != m_rowsOf) {
        for (ChooserRow *row : std::as_const(m_rows))
            retire(row);
        m_rows.clear();
        for (const ProjectAutomation &automation : available) {
            auto *row = new ChooserRow(automation, this);
            m_chooserRows->addWidget(row);
            m_rows.append(row);
        }
        // Stored together with the new rows: row i was built from entry i of this list, and
        // renderBusy() reads the keys by that position.
        m_rowsOf = available;
    }
    m_nothingFound->setVisible(available.isEmpty());
    // New rows start out unfiltered, so the text already in the search field is applied to them.
    filter();
}

void ProjectAutomationsView::filter()
{
    // Lower-casing follows the interface language, not the device's.
    const QLocale locale(L::code());
    const QString search = m_search->text();
    // Rows change while their holder is hidden, so the column is laid out once, not once per row.
    QWidget *holder = m_chooserRows->parentWidget();
    // isHidden() asks about the holder itself. isVisible() would also be false while the closed
    // chooser hides it from above, and the holder would then stay hidden after the chooser opens
    // again.
    const bool hidden = holder->isHidden();
    holder->hide();
    for (ChooserRow *row : std::as_const(m_rows))
        row->setVisible(matches(row->title(), search, locale));
    if (!hidden)
        holder->show();
}

// Fits the number of cards to the list and then refills them by position. Going from three linked
// automations to two retires the last card, and the first two take over the remaining entries,
// whichever one was removed.
void ProjectAutomationsView::renderCards()
{
    const QList<ProjectAutomation> linked = m_data ? m_data->linked : QList<ProjectAutomation>();
    // Before the first page it is not known whether anything is linked, so the empty card waits
    // for data.
    m_empty->setVisible(m_data && linked.isEmpty());
    while (m_cards.size() > linked.size()) {
        retire(m_cards.takeLast());
    }
    while (m_cards.size() < linked.size()) {
        auto *card = new AutomationCard(this);
        m_cardColumn->addWidget(card);
        card->show(); // at once, not when the layout gets round to it
        m_cards.append(card);
    }
    // Every card is refilled, including the reused ones, since a card's place says nothing about
    // which automation it showed before.
    for (qsizetype at = 0; at < linked.size(); ++at)
        m_cards.at(at)->setAutomation(linked.at(at));
}

// While one write runs, all cards and link buttons are off, not just those of the automation
// concerned, so a second write cannot be started from them.
void ProjectAutomationsView::renderBusy()
{
    const bool idle = m_act->busy().isEmpty();
    for (AutomationCard *card : std::as_const(m_cards))
        card->setEnabled(idle);
    // The offered list may contain automations that are linked already. Their rows stay visible,
    // but "Link" is disabled; collecting the keys in a set first avoids searching the linked list
    // for each row.
    QSet<QString> linked;
    if (m_data) {
        for (const ProjectAutomation &automation : m_data->linked)
            linked.insert(automation.key);
    }
    for (qsizetype at = 0; at < m_rows.size(); ++at)
        m_rows.at(at)->link()->setEnabled(idle && !linked.contains(m_rowsOf.at(at).key));
}
