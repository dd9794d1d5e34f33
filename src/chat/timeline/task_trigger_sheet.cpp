/*
 * Shows a task's starting message and its history in a dialog that loads them itself. The
 * constructor builds the fixed bar and the scroll area, listens to the thread, draws the first
 * state and only then starts the load. Each change signal empties the column and fills it afresh
 * from the thread, so no pointer to a widget in it may be kept across a rebuild. The column takes
 * one of three forms: the message with its history, a spinner, or a notice that may name the
 * cause.
 */
#include "chat/timeline/task_trigger_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/lang.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/spinner.h"
#include "chat/store/chat_store.h"
#include "chat/timeline/task_thread.h"
#include "chat/timeline/task_thread_row.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int sheetPadding = 14;

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text keeps characters that look like markup from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(TextStyle::weighted(TextStyle::caption(), QFont::Bold));
    Tint::text(label, &Skin::dim);
    return label;
}

} // namespace

// Returns at once, without waiting for the sheet to close. The sheet deletes itself on closing, so
// a kept pointer dangles from then on. It is modal to the window holding `parent`; without a
// parent it has no owner that would delete it earlier.
TaskTriggerSheet *TaskTriggerSheet::open(QWidget *parent, ChatStore &store, qint64 number)
{
    auto *sheet = new TaskTriggerSheet(store, number, parent ? parent->window() : nullptr);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->show();
    return sheet;
}

TaskTriggerSheet::TaskTriggerSheet(ChatStore &store, qint64 number, QWidget *parent)
    : QDialog(parent)
    , m_store(&store)
    , m_thread(new TaskThread(number, store.scope(), this))
    , m_title(new QLabel(this))
    , m_content(new QWidget)
    , m_column(new QVBoxLayout(m_content))
{
    setObjectName(u"chat.trigger.sheet"_s);
    setLayoutDirection(L::current() == L::Language::He ? Qt::RightToLeft : Qt::LeftToRight);
    setWindowTitle(m_thread->title());
    resize(520, 640);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(sheetPadding, 10, sheetPadding, 10);
    m_title->setText(m_thread->title());
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(TextStyle::headline());
    Tint::text(m_title, &Skin::text);
    auto *close = new QPushButton(TaskThread::closeText(), this);
    close->setObjectName(u"task.trigger.close"_s);
    close->setAccessibleName(TaskThread::closeText());
    close->setFlat(true);
    // As the default button it also answers the Enter key.
    close->setDefault(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setFont(TextStyle::weighted(TextStyle::body(), QFont::DemiBold));
    Tint::text(close, &Skin::accent);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // The stretches centre the title in the space the close button leaves, not across the whole
    // bar.
    bar->addStretch(1);
    bar->addWidget(m_title);
    bar->addStretch(1);
    bar->addWidget(close);
    frame->addLayout(bar);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"task.trigger.scroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);
    m_column->setContentsMargins(sheetPadding, sheetPadding, sheetPadding, sheetPadding);
    m_column->setSpacing(10);
    // The content had no parent until here, where the scroll area takes ownership. Its layout must
    // already be set, or the content would not become visible.
    scroll->setWidget(m_content);
    frame->addWidget(scroll, 1);

    // Connected before the load starts, so even an outcome that arrives at once reaches rebuild().
    // The direct call after it draws the loading state, for which no signal comes.
    connect(m_thread, &TaskThread::changed, this, &TaskTriggerSheet::rebuild);
    rebuild();
    // The load never throws; the thread is the sheet's, so closing the sheet drops its outcome.
    QCoro::connect(m_thread->load(), this, [] {});
}

TaskTriggerSheet::~TaskTriggerSheet() = default;

void TaskTriggerSheet::rebuild()
{
    // takeAt() hands over the item alone: its widget is still a child of m_content and would stay
    // on screen, so both are deleted. Spacings are items without a widget.
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *widget = item->widget())
            delete widget;
        delete item;
    }
    const std::optional<QString> &request = m_thread->request();
    // An empty request means the answer held no text and leads to the missing notice. A null store
    // leads there too, even with a message at hand, because the rows need a store and state() is
    // then Shown, not Loading.
    if (request && !request->isEmpty() && m_store) {
        m_column->addWidget(heading(TaskThread::startedHeading(), m_content));
        // No attachments are passed for the starting message, so its files can come only from
        // markers in its text.
        auto *started = new TaskThreadRow(
            *m_store, {*request, true, m_thread->requestWhen(), {}, std::nullopt, false}, m_content);
        started->setObjectName(u"task.trigger.text"_s);
        m_column->addWidget(started);
        const QList<ChatMessage> history = m_thread->history();
        // A thread whose only message repeats the starting one gives an empty history, and then
        // neither gap nor heading is added. Four messages opening with that one give three rows
        // and a heading that counts 3.
        if (!history.isEmpty()) {
            m_column->addSpacing(8);
            QLabel *title = heading(m_thread->historyHeading(), m_content);
            title->setObjectName(u"task.trigger.history"_s);
            m_column->addWidget(title);
            for (const ChatMessage &message : history) {
                // A role other than `user` makes the row the task's, which sets its default author
                // name and its fill.
                auto *row = new TaskThreadRow(*m_store,
                    {message.text, message.role == u"user"_s, message.createdAt,
                        message.attachments.value_or(QList<ChatAttachment>()), std::nullopt, false},
                    m_content);
                row->setObjectName(u"task.trigger.row."_s + message.id());
                m_column->addWidget(row);
            }
        }
    } else if (m_thread->state() == TaskThread::State::Loading) {
        m_column->addSpacing(40);
        auto *spinner = new Spinner(
            24, [] { return Skins::current().accent; }, m_content);
        spinner->setObjectName(u"task.trigger.loading"_s);
        m_column->addWidget(spinner, 0, Qt::AlignHCenter);
        m_column->addSpacing(40);
    } else {
        auto *missing = new QLabel(TaskThread::missingText(), m_content);
        missing->setObjectName(u"task.trigger.missing"_s);
        missing->setTextFormat(Qt::PlainText);
        missing->setWordWrap(true);
        missing->setAlignment(Qt::AlignCenter);
        missing->setFont(TextStyle::footnote());
        Tint::text(missing, &Skin::dim);
        m_column->addWidget(missing);
        // Empty when an answer came without text, or after a sign-out; the notice then stands
        // alone.
        if (!m_thread->failure().isEmpty()) {
            auto *cause = new QLabel(m_thread->failure(), m_content);
            cause->setObjectName(u"task.trigger.failure"_s);
            cause->setTextFormat(Qt::PlainText);
            cause->setWordWrap(true);
            cause->setAlignment(Qt::AlignCenter);
            cause->setFont(TextStyle::caption());
            Tint::text(cause, &Skin::faint);
            m_column->addWidget(cause);
        }
    }
    // Takes up the spare height, so a short column stays at the top instead of spreading out.
    m_column->addStretch(1);
    // Shown now rather than on the layout's next turn, so the sheet never draws a frame without them.
    for (int at = 0; at < m_column->count(); ++at) {
        if (QWidget *widget = m_column->itemAt(at)->widget())
            widget->show();
    }
}

void TaskTriggerSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Skins::current().shell.resolve());
}
