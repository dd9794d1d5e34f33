/*
 * Shows the forum tab from the data that setForum hands in, and runs the actions that change the
 * forum. The setters and actions store their state and call render, which rebuilds the curator's
 * line, the chips and the topic rows from the members. Waking the curator and following up on a
 * new topic run as coroutines in ForumWrites, which await the page's reload callback; fresh topics
 * come back through setForum and not as a result of the call. The chosen order is kept in
 * Defaults, the chosen category only in the section.
 */
#include "system/board/forum_section.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>

#include <QScrollArea>
#include <QVBoxLayout>

#include "app/segmented_picker.h"
#include "core/clock.h"
#include "core/decode/lenient.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "kit/capsule_chip.h"
#include "kit/chip_row.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/spinner.h"
#include "kit/symbol_view.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tone_button.h"
#include "kit/whole_button.h"
#include "kit/written_text.h"
#include "net/api.h"
#include "system/board/forum_new_topic.h"
#include "system/board/board_text.h"
#include "system/board/forum_text.h"
#include "system/board/forum_topic_page.h"
#include "system/board/forum_topic_row.h"

using namespace Qt::StringLiterals;

// A whole topic row that opens the topic's page.
class TopicButton : public WholeButton
{
public:
    TopicButton()
        : m_row(new TopicRow)
    {
        // The row lets mouse events through, so a click anywhere on it lands on the button around
        // it.
        m_row->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins({});
        layout->addWidget(m_row);
        setFocusPolicy(Qt::StrongFocus);
    }
    void setTopic(const BoardTopic &topic)
    {
        const QString id = u"forum.topic."_s + QString::number(topic.id);
        setObjectName(id);
        setAccessibleName(topic.title);
        // An unchanged topic is not set again, which spares the row needless work on each reload.
        // A row whose title is still empty is set in any case, so a fresh one is not skipped.
        if (!(topic == m_row->topic()) || m_row->topic().title.isEmpty())
            m_row->setTopic(topic);
    }
    TopicRow *row() const { return m_row; }
    // The height depends on the width through the row inside, so both questions are passed on to
    // the layout.
    bool hasHeightForWidth() const override { return layout()->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

protected:
    void paintEvent(QPaintEvent *) override { paintFocusRing(this, 14); }

private:
    TopicRow *m_row;
};

namespace forum_section {

// The curator's line on a faint wash of the second accent.
class CuratorLine : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Tone::faded(Skins::current().accent2.resolve(), 0.08));
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

QString curatorDidNotWake()
{
    return L::t(u"האוצר לא התעורר."_s, u"The curator did not wake."_s, u"Куратор не проснулся."_s);
}

} // namespace forum_section

// Writes that outlive the section: they touch it only while it lives.
struct ForumWrites
{
    // Posts the wake request, then reloads the board. A post that throws stops here without a
    // reload, while a refusal shows its text and still reloads, so the curator's state on screen
    // is brought up to date.
    static QCoro::Task<> wake(QPointer<ForumSection> section, ForumSection::Reload reload)
    {
        try {
            QJsonObject reply;
            std::optional<QString> thrown;
            try {
                const QJsonObject empty;
                reply = co_await API::post(u"webapi/agents-board/curator"_s, empty);
            } catch (...) {
                thrown = Say::failure(std::current_exception()).value_or(QString());
            }
            if (thrown) {
                if (section) {
                    section->m_failure = *thrown;
                    section->m_waking = false;
                    section->render();
                }
                co_return;
            }
            // A refusal is an answer that did arrive but says no; the general sentence is the
            // fallback text for it.
            const std::optional<QString> refused
                = Lenient::refusal(reply, forum_section::curatorDidNotWake());
            if (refused && section) {
                section->m_failure = *refused;
                section->render();
            }
            // m_waking stays set during the reload, so the wake button does not come back before
            // the new curator state has had its chance to keep it disabled.
            if (reload)
                co_await reload();
            if (section) {
                section->m_waking = false;
                section->render();
            }
        } catch (...) {
            // A reload that throws must not leave the button locked, so the flag is cleared on
            // this way out too.
            if (section) {
                section->m_waking = false;
                section->render();
            }
        }
    }

    // Runs after the new topic sheet has closed itself. It makes the list show the new topic,
    // reloads, waits 0.6 s and opens the topic's page. If the reload throws, the page is not
    // opened and the error goes no further.
    static QCoro::Task<> opened(QPointer<ForumSection> section, ForumSection::Reload reload, BoardTopic topic)
    {
        try {
            if (section) {
                // An empty category means all of them, so the new topic is not filtered out. No
                // render is needed here, since chooseSort does one.
                section->m_category.clear();
                section->chooseSort(u"new"_s);
            }
            if (reload)
                co_await reload();
            co_await Clock::shared().sleep(0.6);
            // Tested again because the section may have been destroyed during the reload or the
            // pause.
            if (section)
                section->openTopic(topic.id);
        } catch (...) { }
    }
};

ForumSection::ForumSection(Reload reload, QWidget *parent)
    : QWidget(parent)
    , m_reload(std::move(reload))
    , m_new(new ToneButton({u"plus.bubble"_s, true, [] { return Skins::current().accent; },
          TextStyle::semibold(TextStyle::subheadline()), 40, 12}))
    , m_wake(new ToneButton({u"sparkles"_s, false, [] { return Skins::current().accent2; },
          TextStyle::semibold(TextStyle::subheadline()), 40, 12}))
    , m_curatorLine(new forum_section::CuratorLine)
    , m_curatorSpinner(new Spinner(14, [] { return Skins::current().accent2; }))
    , m_curatorIcon(new SymbolView(u"sparkles"_s, 14, [] { return Skins::current().accent2; }))
    , m_curatorText(WrittenText::label({}, TextStyle::caption(), &Skin::text))
    , m_sort(new SegmentedPicker({{u"hot"_s, L::t(u"חם"_s, u"Hot"_s, u"Горячее"_s)},
                                     {u"new"_s, L::t(u"חדש"_s, u"New"_s, u"Новое"_s)},
                                     {u"top"_s, L::t(u"מוביל"_s, u"Top"_s, u"Лучшее"_s)}},
          u"forum.sort"_s))
    , m_failureLine(WrittenText::label({}, TextStyle::caption(), nullptr))
    , m_empty(WrittenText::label({}, TextStyle::caption(), &Skin::dim))
{
    setObjectName(u"board.forum"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins({});
    column->setSpacing(12);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(10);
    // The app's own buttons: a push button of the platform style lays its icon and text out apart
    // in right to left.
    m_new->setObjectName(u"forum.new"_s);
    m_new->setText(L::t(u"נושא חדש"_s, u"New topic"_s, u"Новая тема"_s));
    m_new->setAccessibleName(u"forum.new"_s);
    m_new->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_wake->setObjectName(u"forum.curator"_s);
    m_wake->setText(L::t(u"להעיר את האוצר"_s, u"Wake the curator"_s, u"Разбудить куратора"_s));
    m_wake->setAccessibleName(u"forum.curator"_s);
    m_wake->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    actions->addWidget(m_new, 1);
    actions->addWidget(m_wake, 1);
    column->addLayout(actions);

    m_curatorLine->setObjectName(u"forum.curator.status"_s);
    auto *line = new QHBoxLayout(m_curatorLine);
    line->setContentsMargins(10, 10, 10, 10);
    line->setSpacing(8);
    line->addWidget(m_curatorSpinner, 0, Qt::AlignTop);
    line->addWidget(m_curatorIcon, 0, Qt::AlignTop);
    m_curatorText->setObjectName(u"forum.curator.text"_s);
    line->addWidget(m_curatorText, 1);
    column->addWidget(m_curatorLine);

    auto *chipScroll = new QScrollArea;
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setWidgetResizable(true);
    chipScroll->viewport()->setAutoFillBackground(false);
    // The service may send thousands of categories: the row shows the first ones as chips and the
    // rest behind its last chip.
    m_chipRow = new ChipRow(u"forum.cat.more"_s, 5);
    m_chipRow->setObjectName(u"forum.chips"_s);
    m_chipRow->setContentsMargins(0, 2, 0, 2);
    connect(m_chipRow, &ChipRow::chosen, this, &ForumSection::chooseCategory);
    chipScroll->setWidget(m_chipRow);
    // The 4 extra pixels are the row's margins, 2 above and 2 below. With both scroll bars off, a
    // lower area would cut the chips.
    chipScroll->setFixedHeight(m_chipRow->rowHeight() + 4);
    column->addWidget(chipScroll);

    m_sort->setAccessibleName(u"forum.sort"_s);
    column->addWidget(m_sort);
    m_failureLine->setObjectName(u"forum.failure"_s);
    QPalette palette = m_failureLine->palette();
    palette.setColor(QPalette::WindowText, Ink::pink().resolve());
    m_failureLine->setPalette(palette);
    column->addWidget(m_failureLine);
    m_empty->setObjectName(u"forum.empty"_s);
    column->addWidget(m_empty);
    // Only the topics near the visible part exist: a forum may send thousands.
    m_rows = new KeyedRows<TopicButton, BoardTopic>(
        [](const BoardTopic &topic) { return QString::number(topic.id); },
        [](const BoardTopic &topic) {
            // Only these fields enter the hash. A change in votes, replies or views leaves it as
            // it was; a change in the title or the excerpt alters it.
            return qHashMulti(0, topic.category, topic.title, topic.by, topic.pinned, topic.excerpt);
        },
        [this] {
            auto *button = new TopicButton;
            // The topic is read from the row at the moment of the click, not captured here,
            // because setTopic can give the same button another topic later.
            connect(button, &QAbstractButton::clicked, this,
                [this, button] { openTopic(button->row()->topic().id); });
            return button;
        },
        [](TopicButton *button, const BoardTopic &topic) { button->setTopic(topic); });
    m_rows->setObjectName(u"forum.topics"_s);
    m_rows->setSpacing(10);
    column->addWidget(m_rows);
    column->addStretch(1);

    connect(m_new, &QAbstractButton::clicked, this, &ForumSection::compose);
    connect(m_wake, &QAbstractButton::clicked, this, &ForumSection::wake);
    connect(m_sort, &SegmentedPicker::picked, this, &ForumSection::chooseSort);
    render();
}

// Read from Defaults on each call, with "hot" when nothing is stored, so the order outlasts this
// section.
QString ForumSection::sort() const
{
    return Defaults::text(Forum::sortKey, u"hot"_s);
}

// Replaces the data as a whole and leaves the chosen category, the failure text and any open sheet
// alone, so a reload in the background does not disturb the user.
void ForumSection::setForum(const QList<BoardTopic> &topics, const QStringList &categories,
    const std::optional<BoardCurator> &curator)
{
    m_topics = topics;
    m_categories = categories;
    m_curator = curator;
    render();
}

void ForumSection::chooseCategory(const QString &category)
{
    m_category = category;
    render();
}

void ForumSection::chooseSort(const QString &sort)
{
    Defaults::set(Forum::sortKey, sort);
    render();
}

// The early return ignores a second call while one is under way. The last failure is cleared
// first, so an old message does not stand beside the new attempt.
void ForumSection::wake()
{
    if (m_waking)
        return;
    m_waking = true;
    m_failure.clear();
    render();
    QCoro::connect(ForumWrites::wake(QPointer<ForumSection>(this), m_reload), qApp, [] {});
}

// One composer at a time: m_composer becomes null by itself when the closed sheet is deleted. With
// no category chosen the sheet gets an empty one and starts at its own default.
void ForumSection::compose()
{
    if (m_composer)
        return;
    // The callback may run after this section is gone, because a submission outlives its sheet. It
    // therefore captures a guarded pointer and a copy of the reload function, not `this`.
    QPointer self(this);
    Reload reload = m_reload;
    auto *sheet = new NewTopicSheet(
        m_categories, m_category,
        [self, reload](BoardTopic topic) -> QCoro::Task<> {
            // The lambda is no coroutine itself: it hands its captures by value to one and returns
            // the task, so nothing in that task refers back to the lambda.
            return ForumWrites::opened(self, reload, std::move(topic));
        },
        this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_composer = sheet;
    sheet->open();
}

// A page that is still open is closed first, so two topics are never shown by this section at
// once. The new page gets the same reload function as the section's own actions.
void ForumSection::openTopic(qint64 id)
{
    if (m_page)
        m_page->close();
    auto *page = new TopicPage(id, m_reload, this);
    page->setAttribute(Qt::WA_DeleteOnClose);
    m_page = page;
    page->open();
}

// Rebuilds the visible state from the members and the stored order. It can be called at any time,
// also before the first setForum, when there is no curator and the lists are empty.
void ForumSection::render()
{
    const QString sort = this->sort();
    // The button is blocked both by a request from this section and by a curator that the board
    // reports as running, whoever woke it. Without a curator record only the first applies.
    const bool running = m_curator && m_curator->state == u"running";
    m_wake->setEnabled(!m_waking && !running);

    // The line is hidden for "idle" and when there is no curator record. "running" and "failed"
    // have their own texts; any other state shows what the curator opened.
    const bool line = m_curator && m_curator->state != u"idle";
    m_curatorLine->setVisible(line);
    if (line) {
        const bool failed = m_curator->state == u"failed";
        m_curatorSpinner->setVisible(running);
        m_curatorIcon->setVisible(!running);
        m_curatorIcon->setName(failed ? u"exclamationmark.triangle"_s : u"sparkles"_s);
        // The tone is a function, so the skin's accent is looked up when it is called. `failed` is
        // captured by value because the local is gone by then.
        m_curatorIcon->setTone([failed] { return failed ? Ink::pink() : Skins::current().accent2; });
        if (running)
            m_curatorText->setText(L::t(u"האוצר קורא את הלוח ופותח נושאים…"_s,
                u"The curator is reading the board and opening topics…"_s,
                u"Куратор читает доску и открывает темы…"_s));
        else if (failed)
            m_curatorText->setText(BoardText::shownPart(
                L::t(u"האוצר נעצר: "_s, u"The curator stopped: "_s, u"Куратор остановился: "_s)
                + m_curator->error.value_or(QString())));
        else
            m_curatorText->setText(BoardText::shownPart(Forum::opened(*m_curator)));
    }

    // The counts of every category in one pass over the topics, not one pass per chip.
    QHash<QString, qsizetype> counts;
    // With topics in a, a and b and the categories a and c, the chips read All 3, a 2 and c 0:
    // value gives 0 for a category without topics, and b counts only under All.
    counts.reserve(m_categories.size());
    for (const BoardTopic &topic : std::as_const(m_topics))
        ++counts[topic.category];
    QList<ChipRow::Entry> entries;
    entries.reserve(m_categories.size() + 1);
    // The All chip has an empty key, the same value m_category starts with, so it is the chosen
    // one until the user picks another.
    entries.append({QString(), u"forum.cat.all"_s,
        {QString(), {}, L::t(u"הכל"_s, u"All"_s, u"Все"_s), QString::number(m_topics.size())}});
    for (const QString &key : std::as_const(m_categories))
        entries.append({key, u"forum.cat."_s + key,
            {ForumText::icon(key), {}, ForumText::category(key), QString::number(counts.value(key))}});
    m_chipRow->setEntries(std::move(entries));
    m_chipRow->setChosen(m_category);

    m_sort->setValue(sort);
    m_failureLine->setText(m_failure);
    m_failureLine->setVisible(!m_failure.isEmpty());
    // The filtering and ordering work on the full list each time, so changing the category or the
    // order needs no reload. The same result decides whether the empty text shows.
    const QList<BoardTopic> shown = Forum::shown(m_topics, m_category, sort);
    m_empty->setText(L::t(u"אין נושאים בקטגוריה הזו עדיין."_s, u"No topics in this category yet."_s,
        u"В этой категории пока нет тем."_s));
    m_empty->setVisible(shown.isEmpty());
    m_rows->setRows(shown);
}
