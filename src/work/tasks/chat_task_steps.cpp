#include "work/tasks/chat_task_steps.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QTimer>

#include "core/lang.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/whole_button.h"
#include "chat/store/lane_steps.h"
#include "chat/timeline/thinking_bubble.h"
#include "work/tasks/chat_task_steps_list.h"
#include "work/tasks/step_views.h"
#include "work/tasks/task_steps.h"

using namespace Qt::StringLiterals;

namespace {

// These two have no Hebrew or Russian twin: screen readers say them in English in every
// language.
QString openWord(bool open)
{
    return open ? u"Expanded"_s : u"Collapsed"_s;
}

// The lane rebuilds its step line when the list opens or closes; the new line starts from the
// lane's own state.
bool openIn(QWidget *parent)
{
    for (QWidget *widget = parent; widget; widget = widget->parentWidget()) {
        if (auto *bubble = qobject_cast<ThinkingBubble *>(widget))
            return bubble->stepsOpen();
    }
    return false;
}

} // namespace

ChatTaskSteps::ChatTaskSteps(std::optional<qint64> number, QString run, QString path, bool live, bool open,
    std::function<void(bool)> opened, TaskSteps &store, QWidget *parent)
    : QWidget(parent)
    , m_number(number)
    , m_run(std::move(run))
    , m_path(std::move(path))
    , m_live(live)
    , m_open(open)
    , m_opened(std::move(opened))
    , m_store(store)
    , m_button(new WholeButton(this))
    , m_chevron(new SymbolView(u"chevron.right"_s, 11, [] { return Skins::current().dim; }))
    , m_line(new TaskStepsLine(0, 0, QString(), true))
{
    // Before anything that may make screen readers look at the button (a name set announces itself).
    StepSpeech::mark(m_button, openWord(m_open), true);
    setFixedHeight(lineHeight);
    setAttribute(Qt::WA_TranslucentBackground);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_button);

    auto *row = new QHBoxLayout(m_button);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    row->addWidget(m_line, 1, Qt::AlignVCenter);
    m_chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_line->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_button->setObjectName(identifier(m_number, m_run));
    m_button->setAccessibleDescription(
        L::t(u"פותח את רשימת השלבים"_s, u"Opens the step list"_s, u"Открывает список шагов"_s));
    connect(m_button, &QAbstractButton::clicked, this, &ChatTaskSteps::flip);
    connect(&m_store, &TaskSteps::changed, this, &ChatTaskSteps::render);
    render();
}

ChatTaskSteps::~ChatTaskSteps()
{
    // A line taken down with its lane is gone from the screen as much as a hidden one.
    stopWatching();
}

QString ChatTaskSteps::identifier(std::optional<qint64> number, const QString &run)
{
    return u"chat.steps."_s + (number ? QString::number(*number) : run);
}

QWidget *ChatTaskSteps::button() const
{
    return m_button;
}

void ChatTaskSteps::render()
{
    const std::optional<TaskSteps::Line> line = m_store.line(m_number, m_run);
    if (!m_live) {
        // A finished run shows where its task ended, not where the last poll while it ran saw it,
        // and a card made after its run ended (after a restart, or in the history) asks for its
        // line rather than show none for good; it takes no room until the line is known.
        setVisible(line.has_value());
        if (!line || line->done < line->total)
            m_store.recheckEnded(m_path, m_number, m_run);
    }
    m_button->setVisible(line.has_value());
    if (!line)
        return;
    m_line->set(
        line->done, line->total, m_live ? line->current : L::t(u"שלבים"_s, u"Steps"_s, u"Шаги"_s), true);
    m_chevron->setName(m_open ? u"chevron.down"_s : u"chevron.right"_s);
    m_button->setAccessibleName(m_line->accessibleName());
    StepSpeech::mark(m_button, openWord(m_open), true);
}

void ChatTaskSteps::flip()
{
    m_open = !m_open;
    render();
    if (!m_opened)
        return;
    // The lane may take this very line down when told: tell it once the click is over.
    if (QWidget *holder = parentWidget())
        QTimer::singleShot(0, holder, [opened = m_opened, open = m_open] { opened(open); });
    else
        m_opened(m_open);
}

void ChatTaskSteps::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_live && !m_watching) {
        m_watching = true;
        m_store.watch(m_path);
    }
}

void ChatTaskSteps::hideEvent(QHideEvent *event)
{
    stopWatching();
    QWidget::hideEvent(event);
}

void ChatTaskSteps::stopWatching()
{
    if (!m_watching)
        return;
    m_watching = false;
    m_store.unwatch(m_path);
}

void ChatTaskSteps::installHooks()
{
    LaneSteps::Hooks &hooks = LaneSteps::hooks();
    // A finished lane builds its line too: the line stays out of sight until its task's line is
    // known, and asks for it once.
    hooks.known = [](std::optional<qint64>, const QString &) { return true; };
    hooks.line
        = [](const LaneSteps::Line &line, std::function<void(bool)> opened, QWidget *parent) -> QWidget * {
        return new ChatTaskSteps(line.number, line.run, line.path, line.live, openIn(parent),
            std::move(opened), TaskSteps::shared(), parent);
    };
    hooks.list
        = [](std::optional<qint64> number, const QString &run, const ChatScope &scope,
              QWidget *parent) -> QWidget * { return new ChatTaskStepsList(number, run, scope, parent); };
    hooks.ended = [](const QString &path, std::function<void()> read) {
        TaskSteps::shared().settle(path, std::move(read));
    };
}
