/*
 * Builds the blocks of a Markdown page as widgets. Headings, lists and tasks are put together from
 * child widgets, code and rules paint themselves, and a quote does both. A quote parses its text
 * and asks ProjectMarkdownView::blockWidget for its children one level deeper, which may be quotes
 * again, until the depth limit stops it. Code lines are laid out once, on first need; scroll range
 * and painting share that layout until the font changes.
 */
#include "kit/markdown_blocks.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kit/night_area.h"
#include "kit/project_markdown_view.h"
#include "kit/skins.h"
#include "kit/styled_label.h"
#include "kit/text_paint.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qreal textOpacity = 0.92;
constexpr int paragraphSpacing = 4;
constexpr int itemSpacing = 3;
constexpr int rowGap = 7;
constexpr int markGap = 8;
constexpr int markWidth = 16;
constexpr int cardGap = 10;
constexpr int blockGap = 12;
constexpr int quoteBar = 3;
constexpr int quoteSide = 12;
constexpr int quoteEnd = 10;
constexpr qreal boxRadius = 10;
constexpr int codePadding = 12;
constexpr int codeTabColumns = 4;
constexpr int ruleRoom = 8;
constexpr qreal codeLineWidth = 1e7;

Tone bodyTone()
{
    return Skins::current().text.opacity(textOpacity);
}

Tone accentTone()
{
    return Skins::current().accent;
}

// A text shown as typed: one run without styles.
Markup::Styled plain(const QString &text)
{
    Markup::Styled styled;
    styled.text = text;
    // An empty text gets no run at all rather than one of length 0.
    if (!text.isEmpty()) {
        Markup::Run run;
        run.length = text.size();
        styled.runs.append(run);
    }
    return styled;
}

StyledLabel *bodyLabel(Markup::Styled text, qreal spacing, QWidget *parent)
{
    auto *label = new StyledLabel(std::move(text), TextStyle::body(), parent);
    label->setTone(bodyTone);
    label->setLineSpacing(spacing);
    return label;
}

// Only a task that answers to the checklist is known by its ordinal.
QString cardName(const ProjectTask &task, const std::optional<ProjectChecks> &checks)
{
    // Without checks, or without a key for the ordinal, the name stays empty; a keyed task with
    // ordinal 3 is named "box3".
    const bool keyed = checks && checks->list.key(task.ordinal).has_value();
    return keyed ? u"box"_s + QString::number(task.ordinal) : QString();
}

QFont codeFont()
{
    QFont font = TextStyle::footnote();
    font.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    // Should the family not be found, the hint steers Qt's font matching to another monospaced
    // face.
    font.setStyleHint(QFont::Monospace);
    return font;
}

} // namespace

// ---- heading

MarkdownHeading::MarkdownHeading(int level, const QString &text, QWidget *parent)
    : QWidget(parent)
{
    QFont font = TextStyle::headline();
    // Held as a pointer to the member, not as a tone: the label's function below reads it from
    // whichever skin is current when it is called. Levels 4 and deeper keep these defaults.
    Tone Skin::*role = &Skin::text;
    int above = 8;
    if (level <= 2) {
        font = TextStyle::weighted(TextStyle::title2(), QFont::Bold);
        above = 14;
    } else if (level == 3) {
        font = TextStyle::weighted(TextStyle::title3(), QFont::DemiBold);
        role = &Skin::accent;
    }
    m_label = new StyledLabel(ProjectMarkdown::inlineText(text), font, this);
    m_label->setTone([role] { return Skins::current().*role; });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, above, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_label);
}

// ---- list

MarkdownList::MarkdownList(const QList<ProjectMarkdown::Item> &items, bool ordered, QWidget *parent)
    : QWidget(parent)
{
    const QFont markFont = TextStyle::weighted(TextStyle::body(), QFont::DemiBold);
    const QFontMetricsF metrics(markFont);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(rowGap);
    int position = 0;
    for (const ProjectMarkdown::Item &item : items) {
        // Nested items count as well: depths 0, 1, 0 in an ordered list show 1., 2. and 3.
        ++position;
        // Deeper nesting is drawn as depth 1, so an item of depth 4 stands in by 18 and gets the
        // hollow bullet.
        const int depth = std::clamp(item.depth, 0, 1);
        // The numbers in the text are never shown: an item is numbered by where it stands.
        const QString markText
            = ordered ? QString::number(position) + u'.' : (depth == 0 ? u"\u2022"_s : u"\u25E6"_s);
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(markGap);
        if (depth > 0)
            row->addSpacing(depth * indent);
        auto *mark = new StyledLabel(plain(markText), markFont, this);
        mark->setTone(accentTone);
        // Marks up to 16 wide share one width, so the texts beside them line up. A wider number
        // takes its own width, rounded up so that it is not cut: 20.3 becomes 21.
        mark->setFixedWidth(std::max(markWidth, int(std::ceil(metrics.horizontalAdvance(markText)))));
        row->addWidget(mark, 0, Qt::AlignTop);
        row->addWidget(bodyLabel(ProjectMarkdown::inlineText(item.text), itemSpacing, this), 1);
        column->addLayout(row);
        m_marks.append(mark);
    }
}

// ---- tasks

MarkdownTasks::MarkdownTasks(
    const QList<ProjectTask> &tasks, const std::optional<ProjectChecks> &checks, QWidget *parent)
    : QWidget(parent)
    , m_tasks(tasks)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(cardGap);
    for (const ProjectTask &task : tasks) {
        auto *card = new ExerciseCard(values(task, checks), this);
        card->setObjectName(cardName(task, checks));
        column->addWidget(card);
        // Cards are kept in the order of m_tasks, since setChecks pairs the two by index.
        m_cards.append(card);
    }
}

void MarkdownTasks::setChecks(const std::optional<ProjectChecks> &checks)
{
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        const ProjectTask &task = m_tasks[i];
        ExerciseCard *card = m_cards[i];
        // A task can gain or lose its key under the new checks, so the name is set again along
        // with the values.
        card->setObjectName(cardName(task, checks));
        card->setValues(values(task, checks));
    }
}

// The constructor, setChecks and heightHash all take a card's values from here, so the hash
// follows the same key rule as the cards.
ExerciseCard::Values MarkdownTasks::values(
    const ProjectTask &task, const std::optional<ProjectChecks> &checks)
{
    ExerciseCard::Values values;
    values.task = task;
    const std::optional<QString> key = checks ? checks->list.key(task.ordinal) : std::nullopt;
    if (!key) {
        // Without a key the box written in the text decides, and the card gets no actions, names
        // or target.
        values.done = task.marked;
        return values;
    }
    // With a key the checklist decides alone; task.marked is not looked at.
    values.done = checks->list.done.contains(*key);
    // The functions, and the key or task they are called with, are captured by value: the card may
    // call them long after the `checks` passed in here is gone. An action missing from the checks
    // stays empty in the card.
    if (checks->toggle)
        values.toggle = [toggle = checks->toggle, key = *key] { toggle(key); };
    if (checks->watch)
        values.watch = [watch = checks->watch, task] { watch(task); };
    if (checks->edit)
        values.edit = [edit = checks->edit, task] { edit(task); };
    values.names = checks->list.amounts;
    const auto target = checks->list.targets.constFind(*key);
    // A key without a target leaves values.target unset, which heightHash tells apart from a
    // target.
    if (target != checks->list.targets.cend())
        values.target = *target;
    return values;
}

size_t MarkdownTasks::heightHash(const QList<ProjectTask> &tasks, const std::optional<ProjectChecks> &checks)
{
    if (!checks)
        return 0;
    // The tasks are folded in one after another, so their order counts. Their own texts are not
    // part of the hash, nor is which of the three actions a card has, just whether it has one.
    size_t seed = qHash(checks->list.amounts);
    for (const ProjectTask &task : tasks) {
        const ExerciseCard::Values shown = values(task, checks);
        const bool acts = bool(shown.toggle) || bool(shown.watch) || bool(shown.edit);
        // has_value goes in beside the numbers, as a missing target and one whose amount and
        // rounds are both -1 would otherwise hash alike.
        seed = qHashMulti(seed, shown.done, acts, shown.target.has_value(),
            shown.target ? shown.target->amount : qint64(-1),
            shown.target ? shown.target->rounds : qint64(-1));
    }
    return seed;
}

// ---- quote

MarkdownQuote::MarkdownQuote(const QString &text, int depth, QWidget *parent)
    : QWidget(parent)
{
    Tint::repaint(this);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(blockGap);
    if (depth < ProjectMarkdownView::quoteDepthLimit) {
        // Tasks in a quote are the quote's own, numbered from 0 within it: they never take the
        // page's checks.
        const QList<ProjectMarkdown::Block> blocks = ProjectMarkdown::parse(text);
        // Passing depth + 1 is what ends the nesting: a quote at depth 0 makes its inner quotes at
        // 1, and so on up to the limit.
        for (const ProjectMarkdown::Block &block : blocks)
            column->addWidget(ProjectMarkdownView::blockWidget(block, std::nullopt, depth + 1, this));
    } else {
        // Each level parses and builds again, so a quote nested without end would exhaust the
        // stack: past the limit the text shows as written.
        m_markdown = false;
        column->addWidget(bodyLabel(plain(text), paragraphSpacing, this));
    }
    // Replaces the margins the layout took from the style; changeEvent repeats it when the
    // direction turns.
    placeMargins();
}

void MarkdownQuote::placeMargins()
{
    // Contents margins are given as left and right, not as leading and trailing, so the direction
    // has to pick. Left to right gives 15 on the left (bar 3 plus 12) and 12 on the right; right
    // to left swaps them.
    const int leading = quoteBar + quoteSide;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    layout()->setContentsMargins(rtl ? quoteSide : leading, quoteEnd, rtl ? leading : quoteSide, quoteEnd);
}

void MarkdownQuote::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        placeMargins();
        // The bar is painted rather than laid out, so moving the margins alone would leave it on
        // the old side.
        update();
    }
}

void MarkdownQuote::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), boxRadius, boxRadius);
    // The ground and the bar are filled as plain rectangles; this clip gives both the rounded
    // corners.
    painter.setClipPath(shape);
    const Skin &skin = Skins::current();
    painter.fillRect(rect(), NightArea::resolve(skin.accent.opacity(0.07), this));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    painter.fillRect(
        QRect(rtl ? width() - quoteBar : 0, 0, quoteBar, height()), NightArea::resolve(skin.accent, this));
}

// ---- code

struct MarkdownCode::Laid
{
    // One layout for each entry of m_lines, at the same index. They are held by pointer because a
    // QTextLayout can't be copied.
    std::vector<std::unique_ptr<QTextLayout>> lines;
    // The natural width of the longest line, without padding; scrollRange is worked out from it.
    qreal widest = 0;
};

MarkdownCode::MarkdownCode(QString text, QWidget *parent)
    : LinkView(parent)
    , m_text(std::move(text))
    , m_lines(m_text.split(u'\n'))
{
    // Code reads left to right whatever the page around it.
    setLayoutDirection(Qt::LeftToRight);
    setFont(codeFont());
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    Tint::repaint(this);
}

// Defined here, where Laid is complete: the header just declares it, and unique_ptr needs the
// whole type to delete it.
MarkdownCode::~MarkdownCode() = default;

const MarkdownCode::Laid &MarkdownCode::laid() const
{
    // Built on first use even from const methods, as m_laid is mutable. The returned reference
    // holds until a font change resets m_laid.
    if (m_laid)
        return *m_laid;
    m_laid = std::make_unique<Laid>();
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::NoWrap);
    // Fixed rather than taken from the text, so that a line opening with Hebrew is still laid out
    // left to right.
    option.setTextDirection(Qt::LeftToRight);
    // Tab stops are measured in spaces of the font: with a space 7.5 wide they stand 30 apart.
    option.setTabStopDistance(codeTabColumns * QFontMetricsF(font()).horizontalAdvance(u' '));
    m_laid->lines.reserve(m_lines.size());
    for (const QString &text : m_lines) {
        auto layout = std::make_unique<QTextLayout>(text, font());
        layout->setTextOption(option);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        if (line.isValid()) {
            // Wide enough for any line: code is never wrapped.
            line.setLineWidth(codeLineWidth);
            line.setPosition(QPointF(0, 0));
            // The width the text really takes; the line's own width is the huge one set above.
            m_laid->widest = std::max(m_laid->widest, line.naturalTextWidth());
        }
        layout->endLayout();
        m_laid->lines.push_back(std::move(layout));
    }
    return *m_laid;
}

qreal MarkdownCode::scrollRange() const
{
    // A widest line of 500 in a block 400 wide can scroll by 500 + 24 - 400 = 124; text that fits
    // gives 0.
    return std::max<qreal>(0, laid().widest + 2 * codePadding - width());
}

QUrl MarkdownCode::linkAt(const QPointF &) const
{
    // An empty link everywhere: LinkView then shows no hand over code and leaves its presses to
    // QWidget.
    return {};
}

int MarkdownCode::heightForWidth(int) const
{
    // The width plays no part, as lines never wrap. The count comes from m_lines, so asking for
    // the height lays out no text. Three lines at 15.5 give 47 (46.5 rounded up) plus 24, so 71.
    const qreal lineHeight = QFontMetricsF(font()).lineSpacing();
    return int(std::ceil(m_lines.size() * lineHeight)) + 2 * codePadding;
}

QSize MarkdownCode::sizeHint() const
{
    return {320, heightForWidth(320)};
}

QSize MarkdownCode::minimumSizeHint() const
{
    // No minimum width, so a long line can't force the page wider; it scrolls instead.
    return {0, heightForWidth(0)};
}

bool MarkdownCode::scrollAt(QPointF, qreal dx)
{
    const qreal next = std::clamp(m_scroll + dx, qreal(0), scrollRange());
    // qFuzzyCompare compares relative to the size of its values and is of no use next to 0, so
    // both sides are shifted by 1. False at either end of the range makes LinkView ignore the
    // wheel event, and the page gets it.
    if (qFuzzyCompare(next + 1, m_scroll + 1))
        return false;
    m_scroll = next;
    return true;
}

void MarkdownCode::changeEvent(QEvent *event)
{
    LinkView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The layouts were made with the old font. Dropping them lets laid() build new ones when
        // next asked, and updateGeometry follows because the height depends on the line spacing.
        m_laid.reset();
        updateGeometry();
        update();
    }
}

void MarkdownCode::resizeEvent(QResizeEvent *event)
{
    LinkView::resizeEvent(event);
    // A wider block has less to scroll: at 124 with a width of 400, growing to 450 pulls the
    // offset back to 74.
    m_scroll = std::clamp(m_scroll, qreal(0), scrollRange());
}

void MarkdownCode::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), boxRadius, boxRadius);
    const Skin &skin = Skins::current();
    painter.fillPath(shape, NightArea::resolve(skin.raised, this));
    painter.setClipPath(shape);
    // Intersected, since setting the clip plainly would replace the rounded one.
    painter.setClipRect(event->rect(), Qt::IntersectClip);
    painter.setPen(NightArea::resolve(skin.text, this));
    const Laid &lines = laid();
    const qreal lineHeight = QFontMetricsF(font()).lineSpacing();
    // A long block paints only the lines in sight.
    QRectF visible = TextPaint::visibleArea(painter);
    if (visible.isNull())
        visible = QRectF(rect());
    visible = visible.intersected(QRectF(event->rect()));
    const auto count = qsizetype(lines.lines.size());
    const qsizetype first
        = std::clamp<qsizetype>(qsizetype((visible.top() - codePadding) / lineHeight) - 1, 0, count);
    // Splitting the text yields at least one line, even when it is empty, so count - 1 is not
    // below 0 and the clamp's bounds stay in order.
    const qsizetype last
        = std::clamp<qsizetype>(qsizetype((visible.bottom() - codePadding) / lineHeight) + 1, 0, count - 1);
    // Rows are spaced by the same line height that heightForWidth counts with, so the last one
    // ends within the height it reported.
    for (qsizetype i = first; i <= last && i < count; ++i)
        lines.lines[size_t(i)]->draw(&painter, QPointF(codePadding - m_scroll, codePadding + i * lineHeight));
}

// ---- rule

MarkdownRule::MarkdownRule(QWidget *parent)
    : QWidget(parent)
{
    // 17 in all: the line sits at y = 8 with 8 left below it, matching paintEvent.
    setFixedHeight(2 * ruleRoom + 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Tint::repaint(this);
}

QSize MarkdownRule::sizeHint() const
{
    // No width is asked for; the expanding policy stretches the rule to what its layout gives.
    return {0, 2 * ruleRoom + 1};
}

void MarkdownRule::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, ruleRoom, width(), 1), NightArea::resolve(Skins::current().line, this));
}
