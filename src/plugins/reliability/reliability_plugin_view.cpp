/*
 * Shows the request-reliability plugin's page: a card that explains four steps, then a row per run
 * that opens the run's own page. The constructor lays out the fixed parts once, connects the
 * feed's changed signal to render() and calls render() itself. render() takes the runs out of the
 * plugins reply, updates the count, the heading's spoken name and the empty notice, and rebuilds
 * the rows unless the list equals the one last drawn. A refresh goes through reload() to the feed,
 * so new data reaches the rows by the same path.
 */
#include "plugins/reliability/reliability_plugin_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/lang.h"
#include "core/plugin_text.h"
#include "kit/card.h"
#include "kit/divider.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/placeholder.h"
#include "kit/skins.h"
#include "kit/styled_label.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/whole_button.h"
#include "kit/written_text.h"
#include "net/screen.h"
#include "net/shown_load.h"
#include "plugins/reliability/reliability_parts.h"
#include "plugins/reliability/reliability_run_view.h"
#include "plugins/reliability/reliability_text.h"

using namespace Qt::StringLiterals;
using namespace ReliabilityParts;

namespace reliability_plugin_view {

const QString payloadPath = u"webapi/plugins"_s;
constexpr int requestLines = 3;
constexpr int stepSymbol = 15;
constexpr int stepFrame = 30;

// The step's symbol centred on a circle of the skin's raised colour.
class StepSymbol : public QWidget
{
public:
    explicit StepSymbol(const QString &symbol)
    {
        setFixedSize(stepFrame, stepFrame);
        auto *icon = new SymbolView(symbol, stepSymbol, skinTone(&Skin::accent), this);
        // Integer division: (30 - 15) / 2 is 7, so the symbol has 7 pixels before it and 8 after.
        // It is placed by hand because the widget has no layout.
        icon->move((stepFrame - stepSymbol) / 2, (stepFrame - stepSymbol) / 2);
        Tint::repaint(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Skins::current().raised.resolve());
        painter.drawEllipse(rect());
    }
};

struct Step
{
    const char *symbol;
};
// howCard() loops over exactly four entries and numbers them from 1, so entry 0 goes with
// stepTitle(1) and stepText(1). A new step needs the loop bound and both texts as well.
constexpr Step steps[] {{"doc.text.fill"}, {"hammer.fill"}, {"eye.fill"}, {"lock.shield.fill"}};

QWidget *howCard()
{
    auto *card = new Card;
    card->setObjectName(u"reliability.how"_s);
    QLabel *title = ReliabilityParts::plain(ReliabilityText::howTitle(), TextStyle::headline(), &Skin::text);
    title->setObjectName(u"reliability.how.title"_s);
    card->add(title);
    for (int i = 0; i < 4; ++i) {
        QWidget *one = ReliabilityPluginView::step(i + 1, QString::fromLatin1(steps[i].symbol),
            ReliabilityText::stepTitle(i + 1), ReliabilityText::stepText(i + 1));
        one->setObjectName(u"reliability.how.step."_s + QString::number(i + 1));
        card->add(one);
    }
    card->add(Divider::make());
    QLabel *note = ReliabilityParts::plain(ReliabilityText::howNote(), TextStyle::caption(), &Skin::dim);
    note->setObjectName(u"reliability.how.note"_s);
    card->add(note);
    return card;
}

} // namespace reliability_plugin_view

using namespace reliability_plugin_view;

ReliabilityPluginView::ReliabilityPluginView(QWidget *parent)
    : QWidget(parent)
    , m_feed(payloadPath, 0)
    , m_screen(new Screen(this))
    , m_count(new Pill(QString(), Skins::current().accent))
    , m_empty(new Placeholder(u"tray"_s, ReliabilityText::noRuns()))
    , m_rows(new QVBoxLayout)
{
    setObjectName(u"page.reliability"_s);
    m_screen->setTitle(PluginText::reliability());
    m_screen->follow(m_feed);
    loadWhileShown(this, m_feed);
    // The refresh closure is handed to the screen, so it holds a guarded pointer and does nothing
    // once the page is gone.
    QPointer self(this);
    m_screen->setRefresh([self]() -> QCoro::Task<> {
        if (self)
            co_await self->reload();
    });

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins({});
    column->setSpacing(12);
    column->addWidget(howCard());
    m_count->setObjectName(u"reliability.runs.count"_s);
    // m_count has no text yet, so the name that heading() composes is provisional; render() sets
    // the final one and therefore must run after m_heading exists.
    m_heading = heading(ReliabilityText::requestLog(), u"reliability.runs"_s, m_count);
    column->addWidget(m_heading);
    m_empty->setObjectName(u"reliability.runs.empty"_s);
    column->addWidget(m_empty);
    m_rows->setContentsMargins({});
    m_rows->setSpacing(12);
    column->addLayout(m_rows);
    column->addStretch(1);
    m_screen->setContent(content);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_screen);

    connect(&m_feed, &FeedBase::changed, this, &ReliabilityPluginView::render);
    render(); // the memo may already hold the reply
}

QWidget *ReliabilityPluginView::step(
    int number, const QString &symbol, const QString &title, const QString &text)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins({});
    layout->setSpacing(12);
    auto *icon = new StepSymbol(symbol);
    icon->setAccessibleName(QString());
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto *words = new QVBoxLayout;
    words->setContentsMargins({});
    words->setSpacing(3);
    // In Hebrew a right-to-left mark goes first, because a leading digit has no strong direction
    // and the line could otherwise take its direction from a Latin word in the title.
    const QString head = (L::current() == L::Language::He ? u"\u200F"_s : QString()) + QString::number(number)
        + u". "_s + title;
    QLabel *headLine
        = ReliabilityParts::plain(head, TextStyle::semibold(TextStyle::subheadline()), &Skin::text);
    headLine->setObjectName(u"reliability.step.title"_s);
    words->addWidget(headLine);
    QLabel *body = ReliabilityParts::plain(text, TextStyle::subheadline(), &Skin::dim);
    body->setObjectName(u"reliability.step.text"_s);
    words->addWidget(body);
    layout->addLayout(words, 1);
    row->setAccessibleName(head + u", "_s + text);
    return row;
}

QWidget *ReliabilityPluginView::runRow(const ReliabilityRunSummary &run)
{
    auto *card = new Card;
    card->setObjectName(u"reliability.row"_s);
    auto *top = new QHBoxLayout;
    top->setContentsMargins({});
    top->setSpacing(0);
    StyledLabel *request = rich(run.request.value_or(QString()),
        TextStyle::weighted(TextStyle::subheadline(), QFont::Medium), skinTone(&Skin::text));
    request->setObjectName(u"reliability.row.request"_s);
    request->setMaximumLines(requestLines);
    top->addWidget(request, 1, Qt::AlignTop);
    top->addSpacing(8);
    top->addWidget(new SymbolView(u"chevron.forward"_s, 11, skinTone(&Skin::dim)), 0, Qt::AlignTop);
    card->content()->addLayout(top);
    card->add(statusLine(run.status, run.complexity, run.taskId));
    auto *counts = new QHBoxLayout;
    counts->setContentsMargins({});
    counts->setSpacing(8);
    // Absent counts are shown as 0, so a run with 2 passed and no requirements calls
    // passedCount(2, 0).
    QLabel *passed = ReliabilityParts::plain(
        ReliabilityText::passedCount(run.passed.value_or(0), run.requirements.value_or(0)),
        TextStyle::caption(), &Skin::dim);
    passed->setObjectName(u"reliability.row.count"_s);
    counts->addWidget(passed, 1, Qt::AlignVCenter);
    QLabel *date
        = ReliabilityParts::plain(PluginText::date(run.updatedAt), TextStyle::caption2(), &Skin::faint);
    // With wrapping off the date stays on one line, and the count beside it takes the spare width.
    date->setWordWrap(false);
    date->setObjectName(u"reliability.row.date"_s);
    counts->addWidget(date, 0, Qt::AlignVCenter);
    card->content()->addLayout(counts);
    return card;
}

QList<ReliabilityRunSummary> ReliabilityPluginView::runsOf(const PluginsPayload *payload)
{
    // No reply, no such plugin and no runs key all become an empty list, so a caller that must
    // tell a missing reply apart has to test the payload itself, as render() does for the empty
    // notice.
    if (!payload)
        return {};
    const std::optional<PluginsPayload::Plugin> plugin = payload->reliability();
    if (!plugin)
        return {};
    return plugin->runs.value_or(QList<ReliabilityRunSummary>());
}

QCoro::Task<> ReliabilityPluginView::reload()
{
    return m_feed.load();
}

void ReliabilityPluginView::render()
{
    const PluginsPayload *payload = m_feed.value();
    const QList<ReliabilityRunSummary> runs = runsOf(payload);
    m_count->setText(QString::number(runs.size()));
    m_count->setVisible(!runs.isEmpty());
    m_heading->setAccessibleName(runs.isEmpty() ? ReliabilityText::requestLog()
                                                : ReliabilityText::requestLog() + u", "_s + m_count->text());
    // Nothing to say before the first reply: the frame shows that it is loading.
    m_empty->setVisible(payload && runs.isEmpty());
    // m_drawn makes the first pass build the container even when the list is empty. The comparison
    // covers every field of each run, so a changed status or date rebuilds all rows.
    if (m_drawn && runs == m_shownRuns)
        return; // a page that came back unchanged keeps its rows
    m_drawn = true;
    m_shownRuns = runs;
    // deleteLater() waits for the event loop, so the old rows are hidden at once; otherwise both
    // lists could show together for a moment. Deferring also keeps a button alive if its own click
    // is still being handled.
    if (m_rowsContent) {
        m_rowsContent->hide();
        m_rowsContent->deleteLater();
    }
    m_rowsContent = new QWidget;
    auto *column = new QVBoxLayout(m_rowsContent);
    column->setContentsMargins({});
    column->setSpacing(12);
    for (const ReliabilityRunSummary &run : runs) {
        auto *button = new WholeButton;
        button->setObjectName(u"reliability.run."_s + run.id);
        button->setAccessibleName(run.request.value_or(QString()));
        button->setFocusPolicy(Qt::StrongFocus);
        auto *inside = new QVBoxLayout(button);
        inside->setContentsMargins({});
        QWidget *label = runRow(run);
        label->setAttribute(Qt::WA_TransparentForMouseEvents); // the whole row takes the click
        inside->addWidget(label);
        // Copied because run refers to the local list, which is gone by the time of a click.
        const QString id = run.id;
        connect(button, &QAbstractButton::clicked, button, [button, id] {
            // The stack is looked up at the click, since the button has no parent when it is made;
            // without a stack the click does nothing.
            if (PageStack *stack = PageStack::of(button))
                stack->push(new ReliabilityRunView(id), ReliabilityText::runTitle(), u"reliability.run"_s,
                    PageStack::Bar::BackOnly);
        });
        column->addWidget(button);
    }
    m_rows->addWidget(m_rowsContent);
}
