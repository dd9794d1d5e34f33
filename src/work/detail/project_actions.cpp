#include "work/detail/project_actions.h"

#include <QEvent>
#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/lang.h"
#include "core/markup.h"
#include "kit/directed_text.h"
#include "kit/ink.h"
#include "kit/lazy_column.h"
#include "kit/look_store.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_button.h"
#include "kit/whole_button.h"
#include "net/act.h"
#include "net/api.h"
#include "work/records/project_formats.h"

using namespace Qt::StringLiterals;

namespace project_actions_file {

// Types stay out of the anonymous namespaces here: classes and coroutine frames of this file
// hold them, which a unity build refuses for anonymous types (-Wsubobject-linkage).

namespace {

constexpr int chevronSize = 12;
constexpr int chevronGap = 8;
// The plan and the button line up with the title, past the chevron.
constexpr int indent = chevronSize + chevronGap;
constexpr int rowPad = 8;
constexpr int partGap = 6;
// A row's height before any row of the block has been measured at its width.
constexpr int firstGuess = 58;

bool isMember(const ProjectRow &project)
{
    return project.team && project.team->role == u"member"_s;
}

// Which rows of one block show the mark button: the user's, until they are done.
bool markable(const QString &owner, const ProjectRow::Action &action)
{
    return owner == u"user"_s && action.status != u"done"_s;
}

QCoro::Task<> markAction(QString path, QJsonObject body, std::function<QCoro::Task<>()> reload)
{
    co_await API::post(path, body);
    // The row changes only with the reloaded project, and the key stays busy until then, so the
    // button cannot be pressed again for a row the service already counts as done.
    if (reload)
        co_await reload();
}

DirectedText *shownText(const QFont &font)
{
    auto *text = new DirectedText;
    text->setFont(font);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    text->setSizePolicy(policy);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    Tint::repaint(text);
    return text;
}

} // namespace

// One action: the toggle with the chevron, title, state and timing; the plan when unfolded; the
// mark button. A thin line under it parts it from the next.
class ActionRow final : public QWidget
{
public:
    explicit ActionRow(QWidget *parent)
        : QWidget(parent)
        , m_toggle(new WholeButton)
        , m_chevron(new SymbolView(u"chevron.forward"_s, chevronSize, [] { return Skins::current().faint; }))
        , m_title(shownText(TextStyle::weighted(TextStyle::caption(), QFont::Medium)))
        , m_state(new Pill(QString(), Tone()))
        , m_when(new QLabel)
        , m_plan(shownText(TextStyle::caption2()))
        , m_mark(new ToneButton(
              {u"checkmark.circle"_s, false, [] { return Ink::green(); }, TextStyle::caption(), 28, 10}))
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        Tint::repaint(this);

        m_toggle->setObjectName(u"project.action.toggle"_s);
        m_toggle->setFocusPolicy(Qt::StrongFocus);
        auto *head = new QHBoxLayout(m_toggle);
        head->setContentsMargins({});
        head->setSpacing(chevronGap);
        m_chevron->setObjectName(u"project.action.chevron"_s);
        m_chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Level with the title's first line.
        auto *chevronColumn = new QVBoxLayout;
        chevronColumn->setContentsMargins(0, (m_title->fontMetrics().height() - chevronSize) / 2, 0, 0);
        chevronColumn->addWidget(m_chevron);
        chevronColumn->addStretch(1);
        head->addLayout(chevronColumn);

        auto *column = new QVBoxLayout;
        column->setContentsMargins({});
        column->setSpacing(4);
        m_title->setObjectName(u"project.action.title"_s);
        column->addWidget(m_title);
        auto *line = new QHBoxLayout;
        line->setContentsMargins({});
        line->setSpacing(partGap);
        m_state->setObjectName(u"project.action.state"_s);
        m_state->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(m_state, 0, Qt::AlignVCenter);
        m_when->setObjectName(u"project.action.when"_s);
        m_when->setFont(TextStyle::caption2());
        m_when->setTextFormat(Qt::PlainText);
        m_when->setWordWrap(true);
        m_when->setAttribute(Qt::WA_TransparentForMouseEvents);
        Tint::text(m_when, &Skin::faint);
        // Beside the pill, not flush with the far edge: a timing in English under a Hebrew
        // interface would otherwise sit on the opposite side of the row.
        line->addWidget(m_when, 0, Qt::AlignVCenter);
        line->addStretch(1);
        column->addLayout(line);
        head->addLayout(column, 1);

        auto *rows = new QVBoxLayout(this);
        rows->setContentsMargins(0, rowPad, 0, rowPad + 1);
        rows->setSpacing(partGap);
        rows->addWidget(m_toggle);
        auto *plan = new QHBoxLayout;
        plan->setContentsMargins({});
        plan->addSpacing(indent);
        m_plan->setObjectName(u"project.action.plan"_s);
        m_plan->setTone([] { return Skins::current().dim; });
        plan->addWidget(m_plan, 1);
        rows->addLayout(plan);
        auto *mark = new QHBoxLayout;
        mark->setContentsMargins({});
        mark->addSpacing(indent);
        m_mark->setObjectName(u"project.action.done"_s);
        mark->addWidget(m_mark);
        mark->addStretch(1);
        rows->addLayout(mark);
    }

    WholeButton *toggle() const { return m_toggle; }
    ToneButton *markButton() const { return m_mark; }

    void fill(const ProjectRow::Action &action, bool open, bool markShown, bool markEnabled)
    {
        const bool done = action.status == u"done"_s;
        // "Forward" rather than a fixed right: in Hebrew a folded row points along the reading order.
        m_chevron->setName(open ? u"chevron.down"_s : u"chevron.forward"_s);
        m_title->setRaw(action.title);
        m_title->setTone(done ? std::function<Tone()>([] { return Skins::current().dim; })
                              : std::function<Tone()>([] { return Skins::current().text; }));
        const QString word = ProjectActions::stateWord(action);
        m_state->setText(word);
        m_state->setTone(Ink::state(action.status));
        const QString when = ProjectActions::when(action);
        m_when->setText(when);
        m_when->setVisible(!when.isEmpty());

        const bool planShown = open && !action.plan.isEmpty();
        m_plan->setRaw(planShown ? action.plan : QString());
        m_plan->setVisible(planShown);

        m_mark->setText(L::t(u"סמן כבוצע"_s, u"Mark done"_s, u"Отметить выполненным"_s));
        m_mark->setAccessibleName(m_mark->text());
        m_mark->setVisible(markShown);
        m_mark->setEnabled(markEnabled);

        QStringList said {Markup::attributed(action.title).text, word, when};
        said.removeAll(QString());
        m_toggle->setAccessibleName(said.join(u", "_s));
        m_toggle->setAccessibleDescription(planShown ? Markup::attributed(action.plan).text : QString());
        // A reused row is measured for its new content at once, not after the next layout pass.
        if (QLayout *frame = layout())
            frame->activate();
    }

    void setMarkEnabled(bool enabled) { m_mark->setEnabled(enabled); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, height() - 1, width(), 1), Skins::current().line.resolve());
    }

private:
    WholeButton *m_toggle;
    SymbolView *m_chevron;
    DirectedText *m_title;
    Pill *m_state;
    QLabel *m_when;
    DirectedText *m_plan;
    ToneButton *m_mark;
};

namespace {

QString rowName(qint64 id)
{
    return u"project.action."_s + QString::number(id);
}

} // namespace

} // namespace project_actions_file

using namespace project_actions_file;

// The rows of the block: a project may list hundreds of actions, so only those in or near the
// visible part of the page exist as widgets.
class ProjectActions::Rows final : public LazyColumn
{
public:
    explicit Rows(ProjectActions *block)
        : LazyColumn(block)
        , m_block(block)
    {
        setFirstGuess(firstGuess);
    }

    void reloadRows() { reload(); }
    void refreshRows() { refresh(0, rowCount() - 1); }

    // Enables the buttons of the rows that exist; the others take the state when they are made.
    void syncBusy()
    {
        for (QWidget *widget : rowWidgets()) {
            auto *row = static_cast<ActionRow *>(widget);
            const qint64 id = row->property("actionId").toLongLong();
            row->setMarkEnabled(m_block->markEnabled(id));
        }
    }

protected:
    int rowCount() const override { return int(m_block->m_actions.size()); }

    QString rowKey(int row) const override { return QString::number(m_block->m_actions[row].id); }

    size_t rowHash(int row) const override
    {
        // The raw fields behind every text that wraps and every part that shows or hides; no text
        // is formatted here, so reloading hundreds of rows stays cheap.
        const ProjectRow::Action &action = m_block->m_actions[row];
        const bool open = m_block->m_open.contains(action.id) && !action.plan.isEmpty();
        return qHashMulti(0, action.title, action.status, action.owner, action.cadence, action.everyDays,
            action.dueAt.value_or(-1), open ? action.plan : QString(), markable(m_block->m_owner, action));
    }

    QWidget *fillRow(int row, QWidget *reused) override
    {
        const ProjectRow::Action &action = m_block->m_actions[row];
        auto *widget = static_cast<ActionRow *>(reused);
        if (!widget) {
            widget = new ActionRow(this);
            connect(widget->toggle(), &QAbstractButton::clicked, this,
                [this, widget] { m_block->toggle(widget->property("actionId").toLongLong()); });
            connect(widget->markButton(), &QAbstractButton::clicked, this, [this, widget] {
                const qint64 id = widget->property("actionId").toLongLong();
                for (const ProjectRow::Action &shown : std::as_const(m_block->m_actions)) {
                    if (shown.id == id) {
                        m_block->mark(shown, u"done"_s);
                        break;
                    }
                }
            });
        }
        widget->setProperty("actionId", action.id);
        widget->setObjectName(rowName(action.id));
        widget->fill(action, m_block->m_open.contains(action.id), markable(m_block->m_owner, action),
            m_block->markEnabled(action.id));
        return widget;
    }

private:
    ProjectActions *m_block;
};

ProjectActions::ProjectActions(ProjectPageContext context, QString owner, QWidget *parent)
    : ProjectBlock(parent)
    , m_context(std::move(context))
    , m_owner(std::move(owner))
    , m_section(new ProjectSection(title(m_owner), m_owner.isEmpty() ? title(m_owner) : m_owner, this))
    , m_rows(new Rows(this))
{
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_section);
    m_section->add(m_rows);
    if (m_context.act)
        connect(m_context.act, &Act::changed, this, [this] { m_rows->syncBusy(); });
    hide();
}

ProjectActions::~ProjectActions() = default;

void ProjectActions::setProject(const ProjectRow &project)
{
    QList<ProjectRow::Action> actions;
    for (const ProjectRow::Action &action : project.actions) {
        if (action.owner == m_owner)
            actions.append(action);
    }
    const bool member = m_context.member || isMember(project);
    setVisible(!actions.isEmpty());
    if (actions == m_actions && member == m_member)
        return;
    m_actions = std::move(actions);
    m_member = member;
    m_rows->reloadRows();
}

bool ProjectActions::markEnabled(qint64 actionId) const
{
    return !m_member && !(m_context.act && m_context.act->isBusy(writeKey(actionId)));
}

void ProjectActions::toggle(qint64 actionId)
{
    if (!m_open.remove(actionId))
        m_open.insert(actionId);
    m_rows->refreshRows();
}

void ProjectActions::mark(const ProjectRow::Action &action, const QString &status)
{
    if (!m_context.act || m_member)
        return;
    m_context.act->run(writeKey(action.id),
        [path = m_context.path(u"/actions/"_s + QString::number(action.id)),
            body = QJsonObject {{u"status"_s, status}},
            reload = m_context.reload] { return markAction(path, body, reload); });
}

QString ProjectActions::title(const QString &owner)
{
    if (owner == u"agent"_s)
        return L::t(u"אנחנו מריצים"_s, u"We run these"_s, u"Это ведём мы"_s);
    if (owner == u"user"_s)
        return L::t(u"צריך אותך"_s, u"Needs you"_s, u"Нужны вы"_s);
    return owner;
}

QString ProjectActions::stateWord(const ProjectRow::Action &action)
{
    const bool agent = action.owner == u"agent"_s;
    if (action.status == u"done"_s)
        return L::t(u"בוצע"_s, u"Done"_s, u"Готово"_s);
    if (action.status == u"blocked"_s)
        return L::t(u"חסום"_s, u"Blocked"_s, u"Заблокировано"_s);
    if (action.status == u"doing"_s) {
        return agent ? L::t(u"רץ עכשיו"_s, u"Running now"_s, u"Выполняется"_s)
                     : L::t(u"בתהליך"_s, u"In progress"_s, u"В процессе"_s);
    }
    if (!agent)
        return L::t(u"ממתין לך"_s, u"Waiting for you"_s, u"Ждёт вас"_s);
    if (action.everyDays <= 0 && action.cadence.isEmpty())
        return L::t(u"ממתין להתחלה"_s, u"Waiting to start"_s, u"Ожидает запуска"_s);
    return L::t(u"חוזר"_s, u"Recurring"_s, u"Повторяется"_s);
}

QString ProjectActions::when(const ProjectRow::Action &action)
{
    if (action.dueAt)
        return projectDate(action.dueAt);
    if (action.everyDays == 1)
        return L::t(u"כל יום"_s, u"Every day"_s, u"Каждый день"_s);
    if (action.everyDays >= 2) {
        const QString n = QString::number(action.everyDays);
        return L::t(u"כל "_s + n + u" ימים"_s, u"Every "_s + n + u" days"_s, u"Каждые "_s + n + u" дн."_s);
    }
    return action.cadence;
}

QString ProjectActions::writeKey(qint64 actionId)
{
    return u"a"_s + QString::number(actionId);
}
