/*
 * Lists the calls placed by the agent as clickable cards and opens one call's page on a click. The
 * feed belongs to the caller and is held weakly: its changed signal drives render(), which filters
 * the page through VoiceAgentChat::agentCalls(), compares the result with m_calls and rebuilds the
 * rows only on a difference. A click, or the QV_AGENT_OPEN preset on showing, ends in open(),
 * which pushes the detail onto the page stack around this view.
 */
#include "system/calls/voice_agent_calls_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/bidi.h"
#include "core/lang.h"
#include "kit/card.h"
#include "kit/directed_text.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/placeholder.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/whole_button.h"
#include "kit/written_text.h"
#include "net/screen.h"
#include "system/calls/call_detail_view.h"
#include "system/calls/calls_phrases.h"
#include "system/calls/voice_agent_chat.h"
#include "system/calls/voice_agent_text.h"

using namespace Qt::StringLiterals;

namespace voice_agent_calls {

// Under the head line comes the call's text, four lines at most: the summary, or the transcript
// when the summary is empty; with both empty the card has only its head. The result is typed as a
// QWidget but is a WholeButton, which render() relies on when it casts.
QWidget *rowOf(const CallsPayload::Row &call)
{
    auto *button = new WholeButton;
    button->setObjectName(u"agent.row."_s + call.id);
    button->setAccessibleName(u"agent.row."_s + call.id);
    auto *outer = new QVBoxLayout(button);
    outer->setContentsMargins({});
    auto *card = new Card;
    // Keeps the card and what it holds from taking the click meant for the button under it.
    card->setAttribute(Qt::WA_TransparentForMouseEvents);
    outer->addWidget(card);
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new SymbolView(call.recording.isEmpty() ? u"sparkles"_s : u"waveform"_s, 20,
                        [] { return Skins::current().accent; }),
        0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *number = new QLabel(Bidi::isolated(CallsPhrases::pretty(call.other), false));
    number->setFont(TextStyle::semibold(TextStyle::subheadline()));
    number->setLayoutDirection(Qt::LeftToRight);
    number->setAlignment(WrittenText::edge() | Qt::AlignVCenter);
    Tint::text(number, &Skin::text);
    texts->addWidget(number);
    auto *time = new QLabel(CallsPhrases::timeLine(call).left(120));
    time->setFont(TextStyle::caption2());
    time->setAlignment(WrittenText::edge() | Qt::AlignVCenter);
    time->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Tint::text(time, &Skin::faint);
    texts->addWidget(time);
    head->addLayout(texts, 1);
    auto *pill = new Pill(CallsPhrases::statusTitle(call.status), CallsPhrases::statusTone(call.status));
    pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    head->addWidget(pill, 0, Qt::AlignVCenter);
    auto *headBox = new QWidget;
    headBox->setLayout(head);
    head->setContentsMargins({});
    card->add(headBox);
    const QString text = call.summary.isEmpty() ? call.transcript : call.summary;
    if (!text.isEmpty()) {
        auto *shown = new DirectedText(text);
        shown->setObjectName(u"agent.row.text"_s);
        shown->setFont(TextStyle::caption());
        shown->setTone([] { return Skins::current().dim; });
        shown->setLineLimit(4);
        card->add(shown);
    }
    return button;
}

} // namespace voice_agent_calls

VoiceAgentCallsView::VoiceAgentCallsView(Feed<CallsPayload> &feed, QWidget *parent)
    : QWidget(parent)
    , m_feed(&feed)
    , m_empty(new Placeholder(u"phone.bubble"_s,
          L::t(u"עוד אין שיחות סוכן"_s, u"No agent calls yet"_s, u"Звонков агента пока нет"_s)))
    , m_rows(new QVBoxLayout)
{
    setObjectName(u"agent.history"_s);
    auto *screen = new Screen(this);
    screen->setTitle(VoiceAgentText::historyTitle());
    // A weak pointer in the lambda, since a refresh may be asked for after the feed is gone; it
    // then does nothing.
    QPointer<FeedBase> shared(&feed);
    screen->setRefresh([shared]() -> QCoro::Task<> {
        if (shared)
            co_await shared->load();
    });
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins({});
    column->setSpacing(10);
    m_empty->setObjectName(u"agent.history.empty"_s);
    column->addWidget(m_empty);
    m_rows->setContentsMargins({});
    m_rows->setSpacing(10);
    column->addLayout(m_rows);
    column->addStretch(1);
    screen->setContent(content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(screen);
    connect(&feed, &FeedBase::changed, this, &VoiceAgentCallsView::render);
    render();
}

void VoiceAgentCallsView::render()
{
    const QList<CallsPayload::Row> calls = VoiceAgentChat::agentCalls(m_feed ? m_feed->value() : nullptr);
    // The first pass must run even for an empty list, which equals the fresh m_calls; m_built
    // tells the two apart. Later, an equal list leaves the rows alone, so a reload without changes
    // does not destroy a button the user may be pressing.
    if (m_built && calls == m_calls)
        return;
    m_built = true;
    m_calls = calls;
    // takeAt hands over the layout item but leaves the widget with its parent, so both are
    // deleted, the widget first while the item still points to it.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const CallsPayload::Row &call : m_calls) {
        QWidget *row = voice_agent_calls::rowOf(call);
        // The call is captured by value: m_calls is replaced at the next change, and a reference
        // into it would dangle.
        connect(static_cast<QAbstractButton *>(row), &QAbstractButton::clicked, this,
            [this, call] { open(call); });
        m_rows->addWidget(row);
    }
    m_empty->setVisible(m_calls.isEmpty());
}

void VoiceAgentCallsView::open(const CallsPayload::Row &row)
{
    PageStack *stack = PageStack::of(this);
    if (!stack)
        return;
    const CallsPayload *page = m_feed ? m_feed->value() : nullptr;
    stack->push(new CallDetailView(row, page ? page->callerId : QString()), CallsPhrases::pretty(row.other),
        u"agent.detail"_s, PageStack::Bar::BackOnly);
}

void VoiceAgentCallsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!qEnvironmentVariableIsSet("QV_AGENT_OPEN"))
        return;
    const QString wanted = qEnvironmentVariable("QV_AGENT_OPEN");
    for (const CallsPayload::Row &row : m_calls) {
        if (row.id == wanted) {
            // Runs once control is back in the event loop, so that the stack is not changed in the
            // middle of a show event. The search covers the rows present at the showing, not later
            // arrivals.
            QTimer::singleShot(0, this, [this, row] { open(row); });
            return;
        }
    }
}
