/*
 * Builds the agents page of the board and keeps its widgets in step with the newest
 * AgentsBoardData. setBoard() stores a copy and calls render(), which refills the tiles, the link
 * chips, the live and recent columns and the notes card. Scrolling and resizing go to fillChips()
 * alone, which works from the stored copy. Chips are reused by position, agent buttons by the
 * agent id that agentColumn() gives as key. A click on an agent button leaves the page as chosen()
 * with the agent's id; what opens then is up to the receiver.
 */
#include "system/board/board_agents_tab.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/lang.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_button.h"
#include "kit/whole_button.h"
#include "kit/written_text.h"
#include "system/board/board_agent_card.h"
#include "system/board/board_text.h"

using namespace Qt::StringLiterals;

// The card is a plain child without a layout: resizeEvent() gives it the button's whole rect, and
// the size functions below pass on the card's own wishes.
AgentButton::AgentButton(QWidget *parent)
    : WholeButton(parent)
    , m_card(new AgentCard(this))
{
    // The card covers the whole button, so without this attribute it would take the mouse presses
    // that are meant for the button.
    m_card->setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void AgentButton::setAgent(const BoardAgent &agent)
{
    // A reload mostly brings the same agent back, and then both names stay untouched. They change
    // when the button is handed an agent with another id.
    const QString id = u"board.agent."_s + agent.id;
    if (objectName() != id) {
        setObjectName(id);
        setAccessibleName(id);
    }
    m_card->setAgent(agent);
    // Out of sight no request of the card reaches this button: the column measures the card
    // again when it shows.
    if (!isVisible())
        updateGeometry();
}

int AgentButton::heightForWidth(int width) const
{
    // A widget without height-for-width answers -1; the height of the card's size hint stands in
    // for it then.
    const int height = m_card->heightForWidth(width);
    return height >= 0 ? height : m_card->sizeHint().height();
}

QSize AgentButton::sizeHint() const
{
    return m_card->sizeHint();
}

QSize AgentButton::minimumSizeHint() const
{
    // The zero width lets the column make the button narrower than its card would like; the height
    // is still the card's minimum.
    return {0, m_card->minimumSizeHint().height()};
}

void AgentButton::paintEvent(QPaintEvent *)
{
    paintFocusRing(this, 14);
}

void AgentButton::resizeEvent(QResizeEvent *event)
{
    WholeButton::resizeEvent(event);
    m_card->setGeometry(rect());
}

bool AgentButton::event(QEvent *event)
{
    // The card's updateGeometry() arrives here as a LayoutRequest. If the card needs 120 pixels at
    // this width and the button is 120 high, the request ends here; if a new sub-agent row makes
    // it 150, updateGeometry() passes the request on to the column. Returning true keeps the base
    // class out of it in both cases.
    if (event->type() == QEvent::LayoutRequest) {
        if (heightForWidth(width()) != height())
            updateGeometry();
        return true;
    }
    return WholeButton::event(event);
}

namespace board_agents_tab {

// The tone is a pointer to a member of Skin, such as &Skin::dim. BoardTile passes nullptr for its
// value and colours that label itself with Tint::text().
QLabel *oneLine(const QString &text, const QFont &font, Tone Skin::*tone)
{
    QLabel *label = WrittenText::label(text, font, tone);
    label->setWordWrap(false);
    return label;
}

// The trailing stretch keeps title and count together at the start of the row. Both become
// children of the returned box, which has no parent until the caller adds it to a layout.
QWidget *sectionHeader(QLabel *title, Pill *count)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(8);
    row->addWidget(title, 0, Qt::AlignVCenter);
    row->addWidget(count, 0, Qt::AlignVCenter);
    row->addStretch(1);
    return box;
}

} // namespace board_agents_tab

BoardTile::BoardTile(const QString &id, const Tone &tone, QWidget *parent)
    : QWidget(parent)
    , m_value(board_agents_tab::oneLine({}, TextStyle::weighted(TextStyle::title2(), QFont::Bold), nullptr))
    , m_label(board_agents_tab::oneLine({}, TextStyle::caption2(), &Skin::dim))
{
    setObjectName(id);
    Tint::text(m_value, tone);
    m_value->setObjectName(id + u".value"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(2);
    column->addWidget(m_value);
    column->addWidget(m_label);
    // The three tiles share the row; a label too long for its share is cut, never the row widened.
    m_label->setMinimumWidth(1);
    // Ignored leaves the width hint out of the sharing, so the equal stretch factors of the
    // summary row decide: a row 320 wide with two gaps of 10 gives each tile 100.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void BoardTile::set(qint64 value, const QString &label)
{
    m_value->setText(QString::number(value));
    m_label->setText(label);
    // Value and label are read out as one phrase, for example "3 working".
    setAccessibleName(m_value->text() + u' ' + label);
}

QString BoardTile::valueText() const
{
    return m_value->text();
}

void BoardTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Skin &skin = Skins::current();
    painter.setPen(QPen(skin.line.resolve(), 1));
    painter.setBrush(skin.panel.resolve());
    // The one pixel outline is centred on its path. Moved in by half a pixel, it falls on whole
    // pixels and is not cut at the widget's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

BoardLinkChip::BoardLinkChip(QWidget *parent)
    : QWidget(parent)
    , m_a(board_agents_tab::oneLine(
          {}, TextStyle::monospaced(TextStyle::weighted(TextStyle::caption(), QFont::Bold)), &Skin::text))
    , m_b(board_agents_tab::oneLine(
          {}, TextStyle::monospaced(TextStyle::weighted(TextStyle::caption(), QFont::Bold)), &Skin::text))
    , m_reasons(board_agents_tab::oneLine({}, TextStyle::caption2(), &Skin::dim))
{
    // A right-to-left interface would otherwise mirror the row, and what is seen would no longer
    // match the order that shownText() writes.
    setLayoutDirection(Qt::LeftToRight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 7, 10, 7);
    row->setSpacing(6);
    // AlignAbsolute keeps left as left. Without it Qt swaps the two sides for a label whose
    // direction is right to left.
    for (QLabel *label : {m_a, m_b, m_reasons})
        label->setAlignment(Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(m_a, 0, Qt::AlignVCenter);
    row->addWidget(new SymbolView(u"arrow.left.arrow.right"_s, 11, [] { return Skins::current().accent2; }),
        0, Qt::AlignVCenter);
    row->addWidget(m_b, 0, Qt::AlignVCenter);
    row->addWidget(m_reasons, 0, Qt::AlignVCenter);
}

void BoardLinkChip::set(const QString &a, const QString &b, const QString &reasons)
{
    m_a->setText(a);
    m_b->setText(b);
    m_reasons->setText(reasons);
    // Taken from the labels, so it has to follow the three setText() calls.
    setAccessibleName(shownText());
}

QString BoardLinkChip::shownText() const
{
    return m_a->text() + u" ⇄ "_s + m_b->text() + u' ' + m_reasons->text();
}

void BoardLinkChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent2 = Skins::current().accent2.resolve();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Half the height as radius turns both ends into half circles, whatever height the font gives
    // the chip.
    const qreal radius = box.height() / 2;
    painter.setPen(QPen(Tone::faded(accent2, 0.35), 1));
    painter.setBrush(Tone::faded(accent2, 0.10));
    painter.drawRoundedRect(box, radius, radius);
}

// Most widgets are made here without a parent and get one when they are added to a layout below.
// The chip row and the two agent columns are made in the body, before the first render() needs
// them.
AgentsTab::AgentsTab(NotesCard::Posted posted, QWidget *parent)
    : QWidget(parent)
    , m_working(new BoardTile(u"board.summary.working"_s, Ink::green()))
    , m_subagents(new BoardTile(u"board.summary.subagents"_s, Skins::current().accent2))
    , m_notesToday(new BoardTile(u"board.summary.notes"_s, Skins::current().accent))
    , m_links(new QWidget)
    , m_linksHeader(board_agents_tab::oneLine({}, TextStyle::headline(), &Skin::text))
    , m_chipScroll(new QScrollArea)
    , m_liveTitle(board_agents_tab::oneLine({}, TextStyle::headline(), &Skin::text))
    , m_liveCount(new Pill(QString(), Skins::current().accent))
    , m_noLive(WrittenText::label({}, TextStyle::caption(), &Skin::dim))
    , m_recentTitle(board_agents_tab::oneLine({}, TextStyle::headline(), &Skin::text))
    , m_recentCount(new Pill(QString(), Skins::current().accent))
    , m_showAll(new ToneButton({QString(), false, [] { return Skins::current().accent; },
          TextStyle::semibold(TextStyle::subheadline()), 36, 12}))
    , m_notes(new NotesCard(std::nullopt, std::move(posted)))
{
    setObjectName(u"board.agents"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins({});
    column->setSpacing(12);

    auto *summary = new QWidget;
    summary->setObjectName(u"board.summary"_s);
    auto *tiles = new QHBoxLayout(summary);
    tiles->setContentsMargins({});
    tiles->setSpacing(10);
    for (BoardTile *tile : {m_working, m_subagents, m_notesToday})
        tiles->addWidget(tile, 1);
    column->addWidget(summary);

    m_links->setObjectName(u"board.links.box"_s);
    auto *links = new QVBoxLayout(m_links);
    links->setContentsMargins({});
    links->setSpacing(6);
    links->addWidget(m_linksHeader);
    m_chipScroll->setObjectName(u"board.links"_s);
    m_chipScroll->setFrameShape(QFrame::NoFrame);
    m_chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The chip box is at least as wide as the viewport and grows to the width its chips need. What
    // overflows is scrolled, and the hidden scroll bar still holds the position that fillChips()
    // reads.
    m_chipScroll->setWidgetResizable(true);
    m_chipScroll->viewport()->setAutoFillBackground(false);
    // The chips read a, arrow, b also in Hebrew, so the row runs left to right.
    m_chipScroll->setLayoutDirection(Qt::LeftToRight);
    auto *chipBox = new QWidget;
    chipBox->setAutoFillBackground(false);
    m_chipRow = new QHBoxLayout(chipBox);
    m_chipRow->setContentsMargins({});
    m_chipRow->setSpacing(8);
    // The stretch stays the last item: fillChips() inserts each chip at the index equal to the
    // number of chips, which is just before it. It keeps a few chips together at the left.
    m_chipRow->addStretch(1);
    m_chipScroll->setWidget(chipBox);
    links->addWidget(m_chipScroll);
    column->addWidget(m_links);
    // Moving towards the end raises the value and with it the reach, so the next chips are made
    // before they come into view.
    connect(m_chipScroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, &AgentsTab::fillChips);

    column->addWidget(board_agents_tab::sectionHeader(m_liveTitle, m_liveCount));
    m_liveCount->setObjectName(u"board.live.count"_s);
    m_noLive->setObjectName(u"board.live.none"_s);
    column->addWidget(m_noLive);
    m_liveColumn = agentColumn(u"board.live"_s);
    column->addWidget(m_liveColumn);

    column->addWidget(board_agents_tab::sectionHeader(m_recentTitle, m_recentCount));
    m_recentCount->setObjectName(u"board.recent.count"_s);
    m_recentColumn = agentColumn(u"board.recent"_s);
    column->addWidget(m_recentColumn);

    m_showAll->setObjectName(u"board.recent.all"_s);
    m_showAll->setAccessibleName(u"board.recent.all"_s);
    m_showAll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Nothing in this class sets m_allRecent back to false, so the full list stays open across
    // later reloads.
    connect(m_showAll, &QAbstractButton::clicked, this, [this] {
        m_allRecent = true;
        render();
    });
    column->addWidget(m_showAll);

    column->addWidget(m_notes);
    column->addStretch(1);
}

// Chip i shows link i of m_board.links, so the index must exist in both lists. The handles are
// looked up in the stored board at each call, so a renamed agent shows its new handle after a
// reload.
void AgentsTab::setChip(qsizetype index)
{
    const BoardLink &link = m_board.links.at(index);
    // One line that the row cuts at its edge: a few hundred characters are more than it shows.
    constexpr qsizetype most = 200;
    m_chips[index]->set(BoardText::shownPart(m_board.handle(link.a), most),
        BoardText::shownPart(m_board.handle(link.b), most),
        BoardText::shownPart(link.reasons.join(u" · "_s), most));
}

// The row is scrolled sideways only, and shows a few of what may be thousands of pairs: chips are
// made as far as the visible part reaches and one more width beyond it, and more as it scrolls.
void AgentsTab::fillChips()
{
    constexpr int least = 8;
    QWidget *row = m_chipScroll->widget();
    // At a width of 900 the reach is 1800 at the start of the row and 2300 once it is scrolled by
    // 500. A width under 400 counts as 400, which also covers a tab that has not been laid out
    // yet.
    const int reach = m_chipScroll->horizontalScrollBar()->value() + 2 * std::max(width(), 400);
    // Summed from the size hints and not from the geometry, because chips that were just added or
    // are still hidden may not have been laid out.
    int span = 0;
    for (BoardLinkChip *chip : std::as_const(m_chips))
        span += chip->sizeHint().width() + m_chipRow->spacing();
    // The loop's condition is tested first so that the row is hidden only when a chip will be
    // added. With 3000 links, chips 150 wide, a spacing of 8 and a reach of 1800, the loop stops
    // at 12 chips, as 11 span 1738 and 12 span 1896. With 5 links all 5 are made, however wide
    // they are.
    if (m_chips.size() < m_board.links.size() && (m_chips.size() < least || span < reach)) {
        // Chips added to a row on screen are shown one by one from the event loop, and each of
        // those shows lays the whole row out again: added out of sight, they show together.
        const bool shown = !row->isHidden();
        row->hide();
        while (m_chips.size() < m_board.links.size() && (m_chips.size() < least || span < reach)) {
            auto *chip = new BoardLinkChip;
            chip->setObjectName(u"board.link.%1"_s.arg(m_chips.size()));
            m_chipRow->insertWidget(int(m_chips.size()), chip);
            m_chips.append(chip);
            // The chip must be in m_chips before setChip() can find it, and must have its text
            // before its size hint is added to the span.
            setChip(m_chips.size() - 1);
            span += chip->sizeHint().width() + m_chipRow->spacing();
        }
        // isHidden() tells the row's own flag and not whether the tab is on screen, so a fill
        // while the tab is out of sight gives the row back as well.
        row->setVisible(shown);
    }
    int chipHeight = 0;
    for (BoardLinkChip *chip : std::as_const(m_chips))
        chipHeight = std::max(chipHeight, chip->sizeHint().height());
    // The tallest chip sets the height of the scroll area. Without links it becomes 0, and
    // render() hides the whole box in that case.
    m_chipScroll->setFixedHeight(chipHeight);
}

void AgentsTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A wider tab reaches further along the row. A narrower one keeps the chips it has.
    fillChips();
}

void AgentsTab::setBoard(const AgentsBoardData &board)
{
    // A copy is kept because "show all", scrolling and resizing redraw from it between two
    // reloads.
    m_board = board;
    render();
}

// Only the cards near the visible part exist: a board of thousands costs a screenful.
KeyedRows<AgentButton, BoardAgent> *AgentsTab::agentColumn(const QString &name)
{
    auto *rows = new KeyedRows<AgentButton, BoardAgent>([](const BoardAgent &agent) { return agent.id; },
        [](const BoardAgent &agent) {
            // Everything the card writes: any of it may wrap.
            size_t hash = qHashMulti(0, agent.kind, agent.taskId.value_or(-1), agent.title, agent.status,
                agent.resource.value_or(QString()), agent.engine.value_or(QString()),
                agent.whoName.value_or(QString()), agent.subagents.size());
            // The hash so far is the seed for the next sub-agent, so a change in any of them, or
            // in their order, carries through to the result. An absent model or doing counts the
            // same as an empty one.
            for (const BoardSub &sub : agent.subagents)
                hash = qHashMulti(hash, sub.type, sub.description, sub.model.value_or(QString()), sub.state,
                    sub.doing.value_or(QString()));
            return hash;
        },
        [this] {
            auto *button = new AgentButton;
            // Connected once, when the button is made. The id is read at the click and not
            // captured here, because setAgent() may have given the button another agent since.
            connect(button, &QAbstractButton::clicked, this,
                [this, button] { Q_EMIT chosen(button->card()->agent().id); });
            return button;
        },
        [](AgentButton *button, const BoardAgent &agent) { button->setAgent(agent); });
    rows->setObjectName(name);
    rows->setSpacing(10);
    return rows;
}

// Runs for each new board and after "show all". The texts are set here and not in the constructor,
// so each run takes the language that L::t() picks at that moment.
void AgentsTab::render()
{
    const AgentsBoardData &board = m_board;
    m_working->set(board.counts.working, L::t(u"עובדים"_s, u"working"_s, u"работают"_s));
    m_subagents->set(
        board.counts.subagentsWorking, L::t(u"תת-סוכנים פעילים"_s, u"sub-agents active"_s, u"субагентов"_s));
    m_notesToday->set(board.counts.notesToday, L::t(u"הערות היום"_s, u"notes today"_s, u"заметок сегодня"_s));

    m_linksHeader->setText(L::t(u"עובדים יחד"_s, u"Working together"_s, u"Работают вместе"_s));
    m_links->setVisible(!board.links.isEmpty());
    // Surplus chips go first, since setChip() reads the link at the chip's own index: when 10
    // chips meet 4 links, the last 6 are deleted and chips 0 to 3 are refilled.
    while (m_chips.size() > board.links.size())
        delete m_chips.takeLast();
    for (qsizetype i = 0; i < m_chips.size(); ++i)
        setChip(i);
    // Comes after the refill because the span is measured from the chips' texts; shorter handles
    // may leave room for more chips.
    fillChips();

    QList<BoardAgent> live;
    QList<BoardAgent> recent;
    // Both lists keep the order in which the board sends its agents.
    for (const BoardAgent &agent : board.agents)
        (agent.live ? live : recent).append(agent);

    m_liveTitle->setText(L::t(u"עובדים עכשיו"_s, u"Working now"_s, u"Работают сейчас"_s));
    m_liveCount->setText(QString::number(live.size()));
    m_noLive->setText(L::t(
        u"אף סוכן לא עובד כרגע."_s, u"No agent is working right now."_s, u"Сейчас никто не работает."_s));
    m_noLive->setVisible(live.isEmpty());
    m_liveColumn->setRows(live);

    m_recentTitle->setText(L::t(u"לאחרונה"_s, u"Recent"_s, u"Недавние"_s));
    m_recentCount->setText(QString::number(recent.size()));
    // Six recent agents are all shown without a button. With seven, the first six are shown and
    // the button reads "Show all (7)"; after a click the list is whole and the button is gone.
    const bool folded = !m_allRecent && recent.size() > recentShown;
    m_recentColumn->setRows(folded ? recent.mid(0, recentShown) : recent);
    m_showAll->setText(L::t(u"הצג את כולם ("_s, u"Show all ("_s, u"Показать все ("_s)
        + QString::number(recent.size()) + u')');
    m_showAll->setVisible(folded);
    // The notes card needs the agents as well: it writes senders and addressees by handle and
    // offers live agents as targets.
    m_notes->setBoard(board.notes, board.agents, board.kinds);
}
