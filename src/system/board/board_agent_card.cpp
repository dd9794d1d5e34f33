/*
 * Draws one agent's card for the board, with a short list of its sub-agents below the header. The
 * constructors build the widgets once and setAgent and setSub then refill them in place, so a
 * reload keeps the same widgets. Data enters through AgentCard::setAgent, which compares it with
 * the agent it holds, updates the labels and passes the first sub-agents on to SubRow::setSub by
 * position. Both setters compare before they store the new value, and that order decides what gets
 * repainted.
 */
#include "system/board/board_agent_card.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/lang.h"
#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_dot.h"
#include "kit/written_text.h"
#include "system/board/board_text.h"

using namespace Qt::StringLiterals;

namespace board_agent_card {

// The tone is a pointer to a Skin member, not a colour. The resource label passes nullptr instead
// and gets its colour from Tint::text.
QLabel *oneLine(const QFont &font, Tone Skin::*tone)
{
    QLabel *label = WrittenText::label({}, font, tone);
    label->setWordWrap(false);
    return label;
}

// The sub-agent rows with a thin rule standing in the gap on their leading side.
class RuledColumn : public QWidget
{
public:
    explicit RuledColumn(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        auto *rows = new QVBoxLayout(this);
        rows->setSpacing(6);
        // Must follow the creation of the layout, because placeRows writes its margins through
        // layout().
        placeRows();
    }

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::LayoutDirectionChange)
            placeRows();
        QWidget::changeEvent(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Leaves 6 pixels outside the rule on either side: at width 200 it stands at x 6 from left
        // to right, and at x 193 from right to left, with pixels 194 to 199 beyond it.
        const int x = layoutDirection() == Qt::RightToLeft ? width() - 7 : 6;
        painter.fillRect(QRect(x, 0, 1, height()), Skins::current().line.resolve());
    }

private:
    // A layout keeps its margins on the sides they were given in either direction, so the
    // leading one changes sides with the direction. 8 beyond the rule's gap of 4, so the rule
    // stands between the card's edge and the rows.
    void placeRows()
    {
        const int leading = 12;
        const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
        layout()->setContentsMargins(rightToLeft ? 0 : leading, 0, rightToLeft ? leading : 0, 0);
    }
};

} // namespace board_agent_card

BoardTicker::BoardTicker(QWidget *parent)
    : QWidget(parent)
{
    // Set before any text arrives, since setText measures with this font.
    setFont(TextStyle::monospaced(TextStyle::caption()));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void BoardTicker::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // The text is painted by hand with no label behind it, so this name is what a screen reader
    // can get.
    setAccessibleName(text);
    // The width only grows, so the header does not shift as the text changes. If a text measures
    // 30, m_width becomes 32; a later one of 24 gives 26, which is not larger, and 32 stays.
    const int width = fontMetrics().horizontalAdvance(text) + 2;
    if (width > m_width) {
        m_width = width;
        updateGeometry();
    }
    update();
}

void BoardTicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Skins::current().dim.resolve());
    // Spare width left by a shorter text falls on the leading side, so the end of the text stays
    // in place.
    painter.drawText(rect(), int(Qt::AlignTrailing | Qt::AlignVCenter), m_text);
}

// A compact row gets one line of description and no m_doing; a full row gets three lines and a
// m_doing of up to two.
SubRow::SubRow(bool compact, QWidget *parent)
    : QWidget(parent)
    , m_compact(compact)
    , m_icon(new SymbolView(u"checkmark.circle.fill"_s, 14, [] { return Skins::current().faint; }))
    , m_type(board_agent_card::oneLine(
          TextStyle::monospaced(TextStyle::semibold(TextStyle::caption())), &Skin::text))
    , m_model(board_agent_card::oneLine(TextStyle::caption2(), &Skin::faint))
    , m_description(new ClampedText(TextStyle::caption(), &Skin::dim, compact ? 1 : 3))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins({});
    row->setSpacing(8);
    auto *iconBox = new QWidget;
    // A fixed width starts the texts at the same place whichever symbol is shown.
    iconBox->setFixedWidth(16);
    auto *iconLayout = new QVBoxLayout(iconBox);
    iconLayout->setContentsMargins(0, 1, 0, 0);
    iconLayout->addWidget(m_icon, 0, Qt::AlignHCenter | Qt::AlignTop);
    // Keeps the icon beside the first line when the description wraps and the row grows taller.
    iconLayout->addStretch(1);
    row->addWidget(iconBox);

    auto *stack = new QVBoxLayout;
    stack->setSpacing(2);
    auto *first = new QHBoxLayout;
    first->setSpacing(6);
    first->addWidget(m_type);
    first->addWidget(m_model);
    first->addStretch(1);
    stack->addLayout(first);
    m_description->setOwnDirection(true);
    stack->addWidget(m_description);
    if (!compact) {
        m_doing = new ClampedText(TextStyle::caption2(), &Skin::accent, 2);
        m_doing->setOwnDirection(true);
        stack->addWidget(m_doing);
    }
    row->addLayout(stack, 1);
}

void SubRow::setSub(const BoardSub &sub)
{
    // An empty object name marks a row that was never filled. Without this test, a first sub equal
    // to the default m_sub would return early and leave the row blank.
    const bool first = objectName().isEmpty();
    if (sub == m_sub && !first)
        return;
    // A tone set again repaints: only a new state sets the icon.
    const bool newState = first || sub.state != m_sub.state;
    m_sub = sub;
    const QString name = u"board.sub."_s + sub.id;
    // AgentCard reuses rows by position, so a row can pass to a sub with another id and must then
    // change its name.
    if (objectName() != name)
        setObjectName(name);
    // Each branch repeats newState so that an unchanged state passes through all three. Tested
    // here alone, a row that stays "working" would fall to the last branch and get the checkmark,
    // which is meant for states other than "working" and "waiting".
    if (newState && sub.state == u"working") {
        m_icon->setName(u"circle.dotted.circle"_s);
        m_icon->setTone([] { return Ink::green(); });
    } else if (newState && sub.state == u"waiting") {
        m_icon->setName(u"pause.circle"_s);
        m_icon->setTone([] { return Ink::amber(); });
    } else if (newState) {
        m_icon->setName(u"checkmark.circle.fill"_s);
        m_icon->setTone([] { return Skins::current().faint; });
    }
    m_type->setText(sub.type);
    const QString model = BoardText::model(sub.model);
    m_model->setText(model);
    m_model->setVisible(!model.isEmpty());
    m_description->setText(BoardText::shownPart(sub.description));
    // Null in a compact row. A missing text and an empty one both hide the line.
    if (m_doing) {
        const QString doing = sub.doing.value_or(QString());
        m_doing->setText(BoardText::shownPart(doing));
        m_doing->setVisible(!doing.isEmpty());
    }
}

// Gives the dot and the status pill the same tone; "wall" is the one status not left to
// Ink::state.
Tone AgentCard::stateTone(const QString &status)
{
    return status == u"wall" ? Ink::amber() : Ink::state(status);
}

AgentCard::AgentCard(QWidget *parent)
    : Card(parent)
    , m_dot(new ToneDot(9))
    , m_handle(board_agent_card::oneLine(
          TextStyle::monospaced(TextStyle::weighted(TextStyle::subheadline(), QFont::Bold)), &Skin::text))
    , m_developer(new Pill(QString(), Skins::current().accent2))
    , m_status(new Pill(QString(), Skins::current().accent))
    , m_elapsed(new BoardTicker)
    , m_title(new ClampedText(TextStyle::subheadline(), &Skin::text, 2))
    , m_resource(new QWidget)
    , m_resourceText(board_agent_card::oneLine(TextStyle::semibold(TextStyle::caption2()), nullptr))
    , m_subs(new board_agent_card::RuledColumn)
    , m_more(board_agent_card::oneLine(TextStyle::caption2(), &Skin::faint))
{
    auto *headerBox = new QWidget;
    auto *header = new QHBoxLayout(headerBox);
    header->setContentsMargins({});
    header->setSpacing(8);
    m_dot->setHalo(ToneDot::Halo::None, 2);
    header->addWidget(m_dot, 0, Qt::AlignVCenter);
    m_handle->setObjectName(u"board.card.handle"_s);
    header->addWidget(m_handle, 0, Qt::AlignVCenter);
    m_developer->setObjectName(u"board.card.developer"_s);
    header->addWidget(m_developer, 0, Qt::AlignVCenter);
    m_status->setObjectName(u"board.card.status"_s);
    header->addWidget(m_status, 0, Qt::AlignVCenter);
    header->addStretch(1);
    m_elapsed->setObjectName(u"board.card.elapsed"_s);
    header->addWidget(m_elapsed, 0, Qt::AlignVCenter);
    add(headerBox);

    m_title->setObjectName(u"board.card.title"_s);
    m_title->setOwnDirection(true);
    add(m_title);

    auto *resourceRow = new QHBoxLayout(m_resource);
    resourceRow->setContentsMargins({});
    resourceRow->setSpacing(4);
    resourceRow->addWidget(
        new SymbolView(u"lock.fill"_s, 11, [] { return Ink::amber(); }), 0, Qt::AlignVCenter);
    m_resourceText->setObjectName(u"board.card.resource"_s);
    // Set once here, since the amber does not depend on the agent.
    Tint::text(m_resourceText, Ink::amber());
    resourceRow->addWidget(m_resourceText, 0, Qt::AlignVCenter);
    resourceRow->addStretch(1);
    add(m_resource);

    m_more->setObjectName(u"board.card.more"_s);
    // Added before any row exists; setAgent inserts the rows ahead of it, so it stays last in the
    // column.
    m_subs->layout()->addWidget(m_more);
    m_subs->setObjectName(u"board.card.subs"_s);
    add(m_subs);
}

void AgentCard::setAgent(const BoardAgent &agent)
{
    // An empty handle label means the card was never filled, so a first agent equal to the default
    // m_agent is still shown.
    if (agent == m_agent && !m_handle->text().isEmpty())
        return; // an unchanged agent wakes nothing: a reload repaints only what moved
    // Has to be worked out before m_agent is overwritten, or the two statuses would always match.
    const bool newStatus = m_handle->text().isEmpty() || agent.status != m_agent.status;
    m_agent = agent;
    const Tone tone = stateTone(agent.status);
    m_dot->setTone(tone);
    m_dot->setHalo(agent.live ? ToneDot::Halo::Ring : ToneDot::Halo::None, 2); // a faint ring while live
    m_handle->setText(agent.handle());
    m_developer->setText(L::t(u"מפתח SWE"_s, u"SWE developer"_s, u"Разработчик SWE"_s));
    m_developer->setVisible(agent.kind == u"developer");
    // A tone set again repaints: only a new status sets the pill.
    if (newStatus) {
        m_status->setText(BoardText::status(agent.status));
        m_status->setTone(tone);
    }
    m_elapsed->setText(BoardText::elapsed(agent.elapsedSeconds));
    m_title->setText(BoardText::shownPart(agent.title));
    const QString resource = agent.resource.value_or(QString());
    m_resourceText->setText(BoardText::shownPart(resource));
    m_resource->setVisible(!resource.isEmpty());

    const auto shown = int(std::min<qsizetype>(agent.subagents.size(), subRowsShown));
    // The cast relies on RuledColumn creating a QVBoxLayout in its constructor.
    auto *column = static_cast<QVBoxLayout *>(m_subs->layout());
    // Rows leave from the end, so those kept still match their indexes. Deleting a widget also
    // takes it out of its layout.
    while (m_subRows.size() > shown)
        delete m_subRows.takeLast();
    while (m_subRows.size() < shown) {
        auto *row = new SubRow(true);
        // The row count is also the index of m_more: with two rows, the new one goes in at 2 and
        // m_more moves to 3.
        column->insertWidget(int(m_subRows.size()), row);
        m_subRows.append(row);
    }
    for (int i = 0; i < shown; ++i)
        m_subRows[i]->setSub(agent.subagents.at(i));
    // Zero or negative when all sub-agents fit, which leaves the label empty and hidden. Two
    // beyond subRowsShown give "and 2 more".
    const qsizetype more = agent.subagents.size() - subRowsShown;
    const QString n = QString::number(more);
    m_more->setText(more > 0 ? L::t(u"ועוד "_s + n, u"and "_s + n + u" more"_s, u"и ещё "_s + n) : QString());
    m_more->setVisible(more > 0);
    // Hiding the whole column also removes the rule, which would otherwise belong to no rows.
    m_subs->setVisible(!agent.subagents.isEmpty());
}
