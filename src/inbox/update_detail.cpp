/*
 * Lays out one report as a scrolling column and lets the user answer the approval request it may
 * carry. The title, type line, source card and body are built once in the constructor; only the
 * decision card is rebuilt, by renderApproval(). A click goes through decide() to m_act, which
 * runs decideOn(); that awaits the static post() and hands the resulting action to apply(). The
 * action stored there takes precedence over the one in the report, and the card is drawn again
 * from it. The changed signal of m_act redraws the same card for its busy and failure states.
 */
#include "inbox/update_detail.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/dates.h"
#include "core/lang.h"
#include "inbox/update_rows.h"
#include "kit/card.h"
#include "kit/directed_text.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_button.h"
#include "net/act.h"
#include "net/api.h"
#include "work/detail/project_detail.h"

using namespace Qt::StringLiterals;

namespace {

// Approve and Decline both run in m_act under this one key. The field of the same spelling in the
// request is written separately in post().
const QString decisionKey = u"decision"_s;

// A caption with its symbol, in the skin's dim colour.
QWidget *captionRow(const QString &symbol, const QString &text, const QString &id = {})
{
    auto *row = new QWidget;
    if (!id.isEmpty())
        row->setObjectName(id);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins({});
    line->setSpacing(6);
    line->addWidget(new SymbolView(symbol, 13, [] { return Skins::current().dim; }));
    auto *label = new QLabel(text);
    label->setFont(TextStyle::caption());
    label->setWordWrap(true);
    Tint::text(label, &Skin::dim);
    line->addWidget(label, 1);
    return row;
}

// The colour is passed as a pointer to a member of Skin, such as &Skin::dim, so a caller names a
// role and not a fixed tone. The leading alignment set here is provisional: alignLabels() replaces
// its horizontal part once the label is in the column.
QLabel *wrapped(const QString &text, const QFont &font, Tone Skin::*role, const QString &id = {})
{
    auto *label = new QLabel(text);
    if (!id.isEmpty())
        label->setObjectName(id);
    label->setFont(font);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    Tint::text(label, role);
    return label;
}

// Plain labels align a Latin text to the left even in a right-to-left column: every label of the
// report takes the report's own leading edge.
void alignLabels(QWidget *root, Qt::LayoutDirection direction)
{
    const Qt::Alignment side
        = Qt::AlignAbsolute | (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    // The search goes through all descendants, so it has to run after the labels have been added,
    // and labels added later need another call. Only the horizontal part changes: in a
    // right-to-left report a label aligned leading and top becomes absolute right and still top.
    for (QLabel *label : root->findChildren<QLabel *>())
        label->setAlignment(side | (label->alignment() & Qt::AlignVertical_Mask));
}

} // namespace

// The decision's coroutine outlives nothing of the screen: it touches the screen only while it
// lives.
QCoro::Task<> decideOn(QPointer<UpdateDetail> self, qint64 id, QString word)
{
    // post() is static and works on its own copies, so the request does not depend on the screen.
    // If the screen closes meanwhile, the decision is still carried through and only its display
    // is dropped. An exception from post() passes on to whoever runs this task.
    const UpdateReport::Action action = co_await UpdateDetail::post(id, std::move(word));
    if (self)
        self->apply(action);
}

// The report is moved into m_report, so the body must read the member and not the parameter.
// m_stack is built on m_column, which therefore has to be declared before it in the class, since
// members are initialised in the order of their declaration.
UpdateDetail::UpdateDetail(UpdateReport report, Decided onDecided, QWidget *parent)
    : QWidget(parent)
    , m_report(std::move(report))
    , m_onDecided(std::move(onDecided))
    , m_act(new Act({}, this))
    , m_column(new QWidget)
    , m_stack(new QVBoxLayout(m_column))
{
    setObjectName(u"updates.detail"_s);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The column takes the width of the viewport, so long labels wrap to it; the horizontal scroll
    // bar is switched off just below.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_column->setAutoFillBackground(false);
    // The report is laid out in its own direction, whatever the interface's.
    m_column->setLayoutDirection(m_report.layout());
    m_stack->setContentsMargins(16, 16, 16, 16);
    m_stack->setSpacing(20);
    scroll->setWidget(m_column);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(scroll);

    QFont titleFont = TextStyle::title2();
    titleFont.setBold(true);
    m_stack->addWidget(wrapped(m_report.title, titleFont, &Skin::text, u"updates.detail.title"_s));

    auto *kind = new QWidget;
    auto *kindLine = new QHBoxLayout(kind);
    kindLine->setContentsMargins({});
    kindLine->setSpacing(8);
    auto *pill = new Pill(UpdateReport::categoryName(m_report.category), Skins::current().accent);
    pill->setObjectName(u"updates.detail.type"_s);
    kindLine->addWidget(pill, 0, Qt::AlignVCenter);
    auto *date = new QLabel(
        Dates::fixed(m_report.createdAt, Dates::abbreviatedDateFormat(QLocale::system()), QLocale::system()));
    date->setObjectName(u"updates.detail.date"_s);
    date->setFont(TextStyle::caption());
    Tint::text(date, &Skin::dim);
    kindLine->addWidget(date, 0, Qt::AlignVCenter);
    kindLine->addStretch(1);
    m_stack->addWidget(kind);

    auto *source = new Card;
    source->setObjectName(u"updates.source"_s);
    // Reports of the projects section get the flag, and those of any other section the clock.
    source->add(captionRow(m_report.section == u"projects"_s ? u"flag.checkered"_s : u"bolt.badge.clock"_s,
        L::t(u"העדכון הופעל על ידי"_s, u"Triggered by"_s), u"updates.source.trigger"_s));
    source->add(wrapped(m_report.source.name, TextStyle::headline(), &Skin::text, u"updates.source.name"_s));
    if (!m_report.source.schedule.isEmpty())
        source->add(wrapped(
            m_report.source.schedule, TextStyle::caption(), &Skin::dim, u"updates.source.schedule"_s));
    // The button appears only for a report tied to a project. The id is copied out of the
    // optional, and the click handler holds that copy.
    if (m_report.projectId) {
        auto *open = new ToneButton({u"chevron.forward"_s, false, [] { return Skins::current().accent; },
            TextStyle::callout(), 30, 12});
        open->setObjectName(u"updates.source.project"_s);
        open->setText(L::t(u"פתח פרויקט"_s, u"Open project"_s));
        open->setAccessibleName(open->text());
        const qint64 project = *m_report.projectId;
        connect(open, &QAbstractButton::clicked, this,
            [this, project] { ProjectDetail::push(this, project, ProjectDetail::title()); });
        source->content()->addWidget(open, 0, Qt::AlignLeading);
    }
    m_stack->addWidget(source);

    // Called when the stack holds exactly the title, the type line and the source card, at
    // positions 0 to 2. renderApproval() inserts a new card at position 3, so a further row added
    // above this call would have to change that number too.
    renderApproval();

    auto *body = new DirectedText(m_report.body);
    body->setObjectName(u"updates.detail.body"_s);
    body->setFont(TextStyle::body());
    m_stack->addWidget(body);
    m_stack->addStretch(1);
    // Runs after the fixed rows and the first decision card are in the column. Later decision
    // cards are aligned by renderApproval() itself.
    alignLabels(m_column, m_report.layout());

    connect(m_act, &Act::changed, this, &UpdateDetail::renderApproval);
}

QString UpdateDetail::title()
{
    return L::t(u"עדכון"_s, u"Update"_s);
}

// A decision made on this screen hides the action the report was loaded with, while m_report
// itself stays unchanged.
const std::optional<UpdateReport::Action> &UpdateDetail::shown() const
{
    return m_decided ? m_decided : m_report.action;
}

QCoro::Task<UpdateReport::Action> UpdateDetail::post(qint64 id, QString word)
{
    const QString path = u"webapi/updates/"_s + QString::number(id) + u"/decision"_s;
    // C++ does not allow co_await inside a catch handler, so the conflict is copied out here and
    // the report is fetched after the try block.
    std::optional<API::Failed> conflict;
    QJsonObject body;
    body.insert(u"decision"_s, word);
    try {
        const std::shared_ptr<const UpdateDecided> reply = co_await API::postAs<UpdateDecided>(path, body);
        co_return reply->action;
    } catch (const API::Failed &failed) {
        // Only a conflict is handled here; any other failure goes on to the caller unchanged.
        if (failed.status != 409)
            throw;
        conflict.emplace(failed);
    }
    // Decided elsewhere: the report as the service has it now says how.
    const std::optional<UpdateReport> fresh = co_await UpdateReport::fetch(id);
    // Returned as if it were the answer to this request. If the user declines what somebody else
    // has just approved, the 409 leads to a fetch, and the card then shows the approval.
    if (fresh && fresh->action)
        co_return *fresh->action;
    // The fetch gave no action to show, so the conflict is reported after all, with the reason and
    // code of the first reply.
    throw API::Failed(409, conflict->reason, conflict->code);
}

void UpdateDetail::decide(const QString &word)
{
    QPointer self(this);
    const qint64 id = m_report.id;
    // The word is a reference to a string that may live only as long as the click, so the lambda
    // takes a copy. decideOn() also takes its arguments by value: they then live in the
    // coroutine's frame and do not depend on the lambda.
    m_act->run(decisionKey, [self, id, word] { return decideOn(self, id, word); });
}

// The action is stored before the redraw, because renderApproval() reads it through shown(). The
// callback comes last, when the screen already shows the decision, and it may be empty.
void UpdateDetail::apply(const UpdateReport::Action &action)
{
    m_decided = action;
    renderApproval();
    if (m_onDecided)
        m_onDecided(action);
}

void UpdateDetail::renderApproval()
{
    const std::optional<UpdateReport::Action> &action = shown();
    // A report without an action, or with an action of another kind, gets no card, and a card
    // still standing from before is taken away below.
    const bool wanted = action && action->kind == u"workspace_approval"_s;
    auto *card = wanted ? new Card : nullptr;
    if (card) {
        card->setObjectName(u"updates.decision"_s);
        card->add(captionRow(
            u"hand.raised.fill"_s, L::t(u"בקשת אישור"_s, u"Approval request"_s, u"Запрос на одобрение"_s)));
        if (action->member && !action->member->isEmpty())
            card->add(
                wrapped(*action->member, TextStyle::headline(), &Skin::text, u"updates.decision.member"_s));
        if (action->state == u"pending"_s) {
            // While m_act has something running both buttons are disabled, so neither the same
            // answer nor the opposite one can be sent on top of it.
            const bool busy = !m_act->busy().isEmpty();
            auto *buttons = new QVBoxLayout;
            buttons->setSpacing(10);
            auto *approve = new ToneButton({u"checkmark"_s, true, [] { return Skins::current().accent; },
                TextStyle::semibold(TextStyle::body()), 40, 14});
            approve->setObjectName(u"updates.decision.approve"_s);
            approve->setText(L::t(u"אשר"_s, u"Approve"_s, u"Одобрить"_s));
            approve->setAccessibleName(approve->text());
            approve->setEnabled(!busy);
            connect(approve, &QAbstractButton::clicked, this, [this] { decide(u"approve"_s); });
            auto *decline
                = new ToneButton({u"xmark"_s, false, [] { return Ink::pink(); }, TextStyle::body(), 40, 14});
            decline->setObjectName(u"updates.decision.decline"_s);
            decline->setText(L::t(u"דחה"_s, u"Decline"_s, u"Отклонить"_s));
            decline->setAccessibleName(decline->text());
            decline->setEnabled(!busy);
            connect(decline, &QAbstractButton::clicked, this, [this] { decide(u"decline"_s); });
            for (ToneButton *button : {approve, decline}) {
                button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
                buttons->addWidget(button);
            }
            card->content()->addLayout(buttons);
        } else {
            const UpdateReport::Verdict verdict = UpdateReport::verdict(action->state);
            auto *row = new QWidget;
            row->setObjectName(u"updates.decision.state"_s);
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins({});
            line->setSpacing(6);
            // The lambda below keeps its own copy of the tone, because the verdict is gone when
            // this block ends and the symbol lives on.
            const Tone tone = verdict.tone;
            line->addWidget(new SymbolView(verdict.symbol, 17, [tone] { return tone; }), 0, Qt::AlignVCenter);
            auto *label = new QLabel(verdict.label);
            label->setObjectName(u"updates.decision.verdict"_s);
            label->setFont(TextStyle::headline());
            Tint::text(label, tone);
            line->addWidget(label, 0, Qt::AlignVCenter);
            line->addStretch(1);
            line->addSpacing(8);
            // Gives the row a single spoken name: the verdict alone, or the verdict, a comma and
            // the time exactly as shown.
            QString spoken = verdict.label;
            if (action->decidedAt) {
                auto *when = new QLabel(UpdateLook::rowDate(*action->decidedAt, QLocale::system()));
                when->setObjectName(u"updates.decision.time"_s);
                when->setFont(TextStyle::caption());
                Tint::text(when, &Skin::dim);
                line->addWidget(when, 0, Qt::AlignVCenter);
                spoken += u", "_s + when->text();
            }
            row->setAccessibleName(spoken);
            card->add(row);
        }
        // Stands outside the choice above, so a failure shows below the buttons and below a
        // verdict alike.
        if (!m_act->failure().isEmpty()) {
            auto *failure = new QWidget;
            failure->setObjectName(u"updates.decision.failure"_s);
            auto *line = new QHBoxLayout(failure);
            line->setContentsMargins({});
            line->setSpacing(6);
            line->addWidget(
                new SymbolView(u"exclamationmark.circle"_s, 13, [] { return Ink::pink(); }), 0, Qt::AlignTop);
            auto *text = new QLabel(m_act->failure());
            text->setObjectName(u"updates.decision.failureText"_s);
            text->setFont(TextStyle::caption());
            text->setWordWrap(true);
            Tint::text(text, Ink::pink());
            line->addWidget(text, 1);
            failure->setAccessibleName(text->text());
            card->add(failure);
        }
    }
    // replaceWidget() hands back the layout item of the old card, which the caller has to delete;
    // the card itself is a separate object and remains. It is hidden now and deleted later,
    // because this method may be running inside a click of one of its buttons. With no new card,
    // the old one leaves the layout when it is deleted.
    if (m_approval) {
        if (card)
            delete m_stack->replaceWidget(m_approval, card);
        m_approval->hide();
        m_approval->deleteLater();
    } else if (card) {
        // Below the title, the type line and the source card.
        m_stack->insertWidget(3, card);
    }
    m_approval = card;
    if (card)
        alignLabels(card, m_report.layout());
}

void UpdateDetail::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The shell tone is looked up at each paint and not stored, so a repaint after a change of
    // skin uses the new one.
    painter.fillRect(rect(), Skins::current().shell.resolve());
}
