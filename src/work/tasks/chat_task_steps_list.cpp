/*
 * Keeps the step list of one run current with a polling coroutine that lives only while the widget
 * is shown. Showing the widget starts the loop; hiding it, destroying it or switching to another
 * run stops it, and m_stop is engaged exactly between those two calls. The loop writes the fetched
 * steps and the loaded flag into the widget, and render() alone turns those two values into what
 * is visible.
 */
#include "work/tasks/chat_task_steps_list.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QJsonValue>
#include <QLoggingCategory>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <exception>

#include "core/clock.h"
#include "kit/rounded_panel.h"
#include "kit/skins.h"
#include "net/api.h"
#include "net/path_segment.h"
#include "kit/spinner.h"
#include "work/tasks/step_views.h"
#include "work/tasks/task_steps.h"

using namespace Qt::StringLiterals;

// Coroutines log through qWarning(lcChatSteps) and the like: the loop of qCWarning holds a type of
// Qt's anonymous namespace, which a coroutine frame may not hold in a unity build.
Q_LOGGING_CATEGORY(lcChatSteps, "qv.work.steps")

namespace {

constexpr int stepsPadding = 10;
constexpr qreal stepsRadius = 10;
constexpr int spinnerSide = 16;
constexpr int spinnerHeight = 28;

} // namespace

ChatTaskStepsList::ChatTaskStepsList(
    std::optional<qint64> number, QString run, ChatScope scope, QWidget *parent)
    : QWidget(parent)
    , m_number(number)
    , m_run(std::move(run))
    , m_scope(std::move(scope))
    , m_spinner(new QWidget)
    , m_panel(new RoundedPanel([] { return Skins::current().raised; }, stepsRadius))
    , m_list(new TaskStepsList({}))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *spinnerRow = new QHBoxLayout(m_spinner);
    spinnerRow->setContentsMargins(0, 0, 0, 0);
    spinnerRow->addWidget(
        new Spinner(spinnerSide, [] { return Skins::current().faint; }), 0, Qt::AlignVCenter);
    spinnerRow->addStretch(1);
    m_spinner->setMinimumHeight(spinnerHeight);
    column->addWidget(m_spinner);

    auto *inside = new QVBoxLayout(m_panel);
    inside->setContentsMargins(stepsPadding, stepsPadding, stepsPadding, stepsPadding);
    inside->addWidget(m_list);
    column->addWidget(m_panel);
    m_panel->setObjectName(identifier(m_number, m_run));
    render();
}

ChatTaskStepsList::~ChatTaskStepsList()
{
    stop();
}

// Number 7 with run "ab" gives "p-7", "w-ab"; number 0 or no number gives "w-ab" alone, so the
// list is never empty.
QStringList ChatTaskStepsList::candidates(std::optional<qint64> number, const QString &run)
{
    QStringList keys;
    if (number && *number > 0)
        keys.append(u"p-"_s + QString::number(*number));
    keys.append(u"w-"_s + run);
    return keys;
}

QString ChatTaskStepsList::identifier(std::optional<qint64> number, const QString &run)
{
    return u"chat.steps.list."_s + (number ? QString::number(*number) : run);
}

void ChatTaskStepsList::setTask(std::optional<qint64> number, QString run)
{
    if (number == m_number && run == m_run)
        return;
    // The running loop holds copies of the old number and run, and start() does nothing while
    // m_stop is set, so the old loop must be let go first.
    stop();
    m_number = number;
    m_run = std::move(run);
    m_steps.clear();
    m_loaded = false;
    m_panel->setObjectName(identifier(m_number, m_run));
    render();
    // A hidden list waits for its next show event to start polling.
    if (isVisible())
        start();
}

void ChatTaskStepsList::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    start();
}

void ChatTaskStepsList::hideEvent(QHideEvent *event)
{
    stop();
    QWidget::hideEvent(event);
}

void ChatTaskStepsList::start()
{
    if (m_stop)
        return;
    m_stop.emplace();
    // The coroutine gets its arguments by value, so a later setTask() cannot change them under a
    // suspended loop.
    QCoro::connect(follow(m_number, m_run, m_scope, m_stop->get_token()), this, [] {});
}

void ChatTaskStepsList::stop()
{
    if (!m_stop)
        return;
    // This only raises a flag: a loop suspended in a request or a sleep notices it when it
    // resumes. Its token outlives the source, so a new loop may start meanwhile with its own.
    m_stop->request_stop();
    m_stop.reset();
}

void ChatTaskStepsList::render()
{
    m_list->setSteps(m_steps);
    m_panel->setVisible(!m_steps.isEmpty());
    // Steps show the panel, no steps before the first pass show the spinner, and no steps after it
    // show neither.
    m_spinner->setVisible(m_steps.isEmpty() && !m_loaded);
}

QCoro::Task<> ChatTaskStepsList::follow(
    std::optional<qint64> number, QString run, ChatScope scope, std::stop_token stop)
{
    // The widget may be destroyed during any co_await, so self is checked after each one before a
    // member is touched.
    QPointer self(this);
    try {
        std::optional<QString> remembered;
        while (!stop.stop_requested()) {
            const QStringList keys = remembered ? QStringList {*remembered} : candidates(number, run);
            for (const QString &key : keys) {
                // A key that cannot stand as one path segment is never sent.
                const std::optional<QString> segment = pathSegment(key);
                if (!segment)
                    continue;
                std::optional<QJsonObject> reply;
                try {
                    reply = co_await API::raw(scope.path(u"webapi/tasks/"_s + *segment), "GET", timeout);
                } catch (const std::exception &) {
                    // This key failed this time; the next one is tried, this one again next pass.
                }
                // Without the stop check, a late reply for the previous run would overwrite the
                // steps of the new one.
                if (!self || stop.stop_requested())
                    co_return;
                if (!reply)
                    continue;
                const QJsonValue task = reply->value(u"task"_s);
                if (!task.isObject())
                    continue;
                QList<TaskStep> fetched = TaskStep::list(task.toObject().value(u"tracker"_s));
                // An unchanged poll skips the redraw but is still noted in the store.
                if (fetched != m_steps) {
                    m_steps = std::move(fetched);
                    render();
                }
                TaskSteps::shared().note(key, m_steps);
                // A task without steps also settles the key; if that key fails later, the steps
                // already shown stay.
                remembered = key;
                break;
            }
            // Reached even when every key failed, so the spinner does not outlast the first pass.
            if (!m_loaded) {
                m_loaded = true;
                render();
            }
            co_await Clock::shared().sleep(pollEvery);
            if (!self)
                co_return;
        }
    } catch (const std::exception &error) {
        qWarning(lcChatSteps, "the step list stopped: %s", error.what());
    }
}
