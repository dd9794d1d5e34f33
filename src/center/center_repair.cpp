/*
 * Starts the repair of one component through the API and follows it until its status is no longer
 * "running" or the polls run out. The first showing of RepairSheet launches run(), which posts the
 * component's id and then polls; each decoded reply goes through setJob() into m_job, from which
 * render() refreshes the widgets. RepairLogModel takes the whole log each time and turns plain
 * growth into row insertions. The sheet may be destroyed during any wait, so run() checks that it
 * still exists before touching a member again.
 */
#include "center/center_repair.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/common_words.h"
#include "core/decode.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/spinner.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/written_text.h"
#include "net/api.h"
#include "net/query_value.h"

using namespace Qt::StringLiterals;

namespace center_repair {

// A titled box whose content reads left to right in every language: commands and logs are
// machine text.
class RepairBlock : public QWidget
{
public:
    RepairBlock(const QString &title, QWidget *content, const QString &id)
    {
        setObjectName(id);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins({});
        column->setSpacing(6);
        column->addWidget(
            WrittenText::label(title.toUpper(), TextStyle::semibold(TextStyle::caption2()), &Skin::faint));
        m_panel = new QWidget;
        // Only the panel is forced left to right; the title above it keeps the direction of the
        // app.
        m_panel->setLayoutDirection(Qt::LeftToRight);
        auto *inside = new QVBoxLayout(m_panel);
        inside->setContentsMargins(11, 11, 11, 11);
        inside->addWidget(content);
        column->addWidget(m_panel, 1);
        Tint::repaint(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Skins::current().line.opacity(0.35).resolve());
        // The block paints the box behind its panel, which draws no background of its own. Using
        // the panel's geometry leaves the title outside the box.
        painter.drawRoundedRect(QRectF(m_panel->geometry()), 10, 10);
    }

private:
    QWidget *m_panel = nullptr;
};

} // namespace center_repair

// Takes the complete log, not just new lines, and checks whether the lines already held are its
// unchanged beginning. With A, B held, A, B, C inserts only row 2, so the view keeps its existing
// rows; A, X or A alone resets the model.
void RepairLogModel::setLines(const QList<RepairJob::Line> &lines)
{
    const qsizetype have = m_lines.size();
    // Also guards the loop below: with fewer new lines than old ones, lines.at(i) would run past
    // the end.
    bool extends = lines.size() >= have;
    for (qsizetype i = 0; extends && i < have; ++i)
        extends = lines.at(i) == m_lines.at(i);
    if (!extends) {
        beginResetModel();
        m_lines = lines;
        endResetModel();
        return;
    }
    // The beginning matched, so equal length means equal logs. Going on with 3 lines would
    // announce an insertion from row 3 to row 2, which is not a valid range.
    if (lines.size() == have)
        return;
    // The last row is inclusive: growing from 2 to 5 lines announces rows 2 to 4. The append has
    // to stay between the begin and end calls.
    beginInsertRows({}, int(have), int(lines.size() - 1));
    m_lines.append(lines.mid(have));
    endInsertRows();
}

int RepairLogModel::rowCount(const QModelIndex &parent) const
{
    // In a flat list no row has children, so only the root reports the lines.
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant RepairLogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const RepairJob::Line &line = m_lines.at(index.row());
    // The view gets at most shownChars characters of a line, while TextRole gives the whole line.
    if (role == Qt::DisplayRole)
        return line.text.left(shownChars);
    if (role == TextRole)
        return line.text;
    return {};
}

RepairSheet::RepairSheet(RepairTarget target, QWidget *parent)
    : QDialog(parent)
    , m_target(std::move(target))
{
    setObjectName(u"center.repair"_s);
    setWindowModality(Qt::WindowModal);
    // Closing destroys the sheet, and its destructor then stops the polling. The sheet must
    // therefore be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(m_target.name);
    resize(520, 560);
    Tint::repaint(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(18);

    auto *top = new QHBoxLayout;
    auto *title = WrittenText::label(m_target.name, TextStyle::headline(), &Skin::text);
    title->setObjectName(u"repair.title"_s);
    top->addWidget(title, 1);
    auto *close = new QPushButton(CommonWords::close());
    close->setObjectName(u"repair.close"_s);
    close->setAccessibleName(u"repair.close"_s);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    top->addWidget(close);
    column->addLayout(top);

    m_problem = WrittenText::label({}, TextStyle::subheadline(), &Skin::dim);
    m_problem->setObjectName(u"repair.problem"_s);
    m_problem->setWordWrap(true);
    column->addWidget(m_problem);

    m_command = WrittenText::label({}, TextStyle::monospaced(TextStyle::caption()), &Skin::accent);
    m_command->setObjectName(u"repair.command"_s);
    m_command->setWordWrap(true);
    m_command->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_command->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_commandBox
        = new center_repair::RepairBlock(L::t(u"פקודת התיקון"_s, u"Fix command"_s, u"Команда исправления"_s),
            m_command, u"repair.commandBox"_s);
    column->addWidget(m_commandBox);

    auto *logContent = new QWidget;
    auto *logColumn = new QVBoxLayout(logContent);
    logColumn->setContentsMargins({});
    m_waiting = WrittenText::label(
        L::t(u"ממתין לשורה הראשונה"_s, u"Waiting for the first line"_s, u"Ждём первую строку"_s),
        TextStyle::caption(), &Skin::faint);
    m_waiting->setObjectName(u"repair.waiting"_s);
    logColumn->addWidget(m_waiting);
    m_model = new RepairLogModel(this);
    m_log = new QListView;
    m_log->setObjectName(u"repair.log"_s);
    m_log->setModel(m_model);
    // Lets the view measure one row and use that size for the rest, which holds only while log
    // lines share one font and height.
    m_log->setUniformItemSizes(true);
    m_log->setFrameShape(QFrame::NoFrame);
    m_log->setTextElideMode(Qt::ElideRight);
    m_log->setSelectionMode(QAbstractItemView::NoSelection);
    m_log->setFont(TextStyle::monospaced(TextStyle::caption2()));
    m_log->setStyleSheet(u"QListView { background: transparent; }"_s);
    Tint::text(m_log, &Skin::dim);
    logColumn->addWidget(m_log, 1);
    column->addWidget(
        new center_repair::RepairBlock(L::t(u"לוג"_s, u"Log"_s, u"Лог"_s), logContent, u"repair.logBox"_s),
        1);

    auto *statusRow = new QHBoxLayout;
    statusRow->setSpacing(8);
    m_spinner = new Spinner(14, [] { return Skins::current().dim; });
    m_spinner->setObjectName(u"repair.spinner"_s);
    statusRow->addWidget(m_spinner);
    m_status = WrittenText::label({}, TextStyle::caption());
    m_status->setObjectName(u"repair.status"_s);
    m_status->setWordWrap(true);
    statusRow->addWidget(m_status, 1);
    column->addLayout(statusRow);

    render();
}

RepairSheet::~RepairSheet()
{
    // The stop state is shared with the token in run(), so the request can still be read there
    // after this object is gone.
    m_stop.request_stop();
}

QString RepairSheet::statusLine(const QString &status)
{
    if (status == u"running")
        return L::t(u"מתקן עכשיו…"_s, u"Repairing now…"_s, u"Исправляю…"_s);
    if (status == u"resolved")
        return L::t(u"השכבה חזרה לתקינות"_s, u"The layer is healthy again"_s, u"Слой снова исправен"_s);
    if (status == u"healthy")
        return L::t(u"לא נמצאה תקלה פעילה בשכבה הזו"_s, u"No active fault found in this layer"_s,
            u"Активных неисправностей в этом слое не найдено"_s);
    if (status == u"escalated" || status == u"escalate")
        return L::t(u"הועבר ללַיין, ממשיך לעבוד על זה בצ'אט"_s,
            u"Handed over to the agent lane, it keeps working in chat"_s,
            u"Передано агентной линии, работа продолжается в чате"_s);
    if (status == u"failed")
        return L::t(u"התיקון לא הסתיים. אפשר לנסות שוב, או לבקש בצ'אט."_s,
            u"The repair did not finish. Try again, or ask in chat."_s,
            u"Исправление не завершилось. Попробуйте снова или спросите в чате."_s);
    // An unknown status leaves the line empty instead of showing the raw word.
    return {};
}

Tone RepairSheet::statusTone(const QString &status)
{
    if (status == u"resolved" || status == u"healthy" || status == u"escalated")
        return Ink::green();
    if (status == u"failed")
        return Ink::pink();
    return Skins::current().dim;
}

QString RepairSheet::startPath()
{
    return u"webapi/system/repair"_s;
}

QString RepairSheet::pollPath(const QString &component)
{
    // Same endpoint as startPath(): the POST starts a repair, the GET reports on it.
    return u"webapi/system/repair?component="_s + queryValue(component);
}

void RepairSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can receive more than one show event, for instance after being hidden and shown
    // again; the flag keeps a second repair from being posted.
    if (m_started)
        return;
    m_started = true;
    // The returned task is dropped, but a QCoro task starts at once and runs on without it. Nobody
    // would receive an exception from it, so run() catches its own.
    run(m_stop.get_token());
}

// The token is taken by value and so lives in the coroutine's own frame, where it stays valid once
// the sheet is destroyed.
QCoro::Task<> RepairSheet::run(std::stop_token stop)
{
    QPointer self(this);
    try {
        // Set before the request, so the spinner and the running text show while the POST is still
        // under way.
        m_job.status = u"running"_s;
        render();
        std::shared_ptr<const RepairJob> started;
        bool failed = false;
        QJsonObject body;
        body.insert(u"component"_s, m_target.id);
        try {
            started = co_await API::postAs<RepairJob>(startPath(), body);
        } catch (const std::exception &) {
            failed = true; // the error's own text is not the user's
        }
        if (!self)
            co_return;
        // A reply without a job counts as a failure, just like an exception.
        if (failed || !started) {
            m_job.status = u"failed"_s;
            m_finished = true;
            render();
            co_return;
        }
        // The first reply may already carry a final status such as "healthy"; the loop condition
        // then fails at once and no poll is sent.
        setJob(*started);
        const QString path = pollPath(m_target.id);
        // Failed and undecodable polls count towards maxPolls too, so the loop ends even if the
        // server stops answering.
        for (int pass = 0; pass < maxPolls && m_job.status == u"running"; ++pass) {
            co_await Clock::shared().sleep(pollEvery, stop);
            if (!self || stop.stop_requested())
                co_return;
            // A plain GET, never the page cache: a copy left by an earlier run would end this one
            // with its own status while the repair still runs.
            std::optional<RepairJob> polled;
            try {
                const QByteArray body = co_await API::fetch(path);
                polled = decodeReply<std::optional<RepairJob>>(body);
            } catch (const std::exception &) {
                // skipped: the next pass asks again
            }
            // The fetch is another wait during which the sheet may have closed, and this point is
            // also reached after a failed fetch.
            if (!self || stop.stop_requested())
                co_return;
            // A reply that decodes to nothing leaves the last known job on screen.
            if (polled)
                setJob(std::move(*polled));
        }
        m_finished = true;
    } catch (const std::exception &) {
        // Reached by exceptions that the inner handlers do not cover, such as one from the sleep.
        // The guard is declared outside the try so that it can be asked here.
        if (self)
            m_finished = true;
    }
}

void RepairSheet::setJob(RepairJob job)
{
    // Replaces the job as a whole, nothing is merged: a poll without a command hides the command
    // box again.
    m_job = std::move(job);
    render();
}

void RepairSheet::render()
{
    // The job's own description of the problem wins; until there is one, the target's detail fills
    // the place.
    m_problem->setText(m_job.problem.isEmpty() ? m_target.detail : m_job.problem);
    m_command->setText(m_job.command);
    m_commandBox->setVisible(!m_job.command.isEmpty());
    m_model->setLines(m_job.log);
    // Exactly one of the waiting text and the list is visible, depending on whether the log has a
    // line.
    m_waiting->setVisible(m_job.log.isEmpty());
    m_log->setVisible(!m_job.log.isEmpty());
    m_spinner->setVisible(m_job.status == u"running");
    m_status->setText(statusLine(m_job.status));
    Tint::text(m_status, statusTone(m_job.status));
}
