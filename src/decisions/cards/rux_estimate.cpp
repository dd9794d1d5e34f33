/*
 * Turns one optional cost estimate into widgets of two sizes, a short line and a full card. Both
 * constructors first ask RuxEstimate::calculated whether there is a daily total and stop early
 * when there is none, so the code after that point can dereference the estimate. The wording comes
 * from static functions that touch no widget, and the constructors lay out what these return.
 * Neither form stores the estimate, so a changed figure needs a new widget. The card's tiles sit
 * in a grid that picks its own column count as the width changes.
 */
#include "decisions/cards/rux_estimate.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "core/bidi.h"
#include "core/lang.h"
#include "core/loop_text.h"
#include "core/numbers.h"
#include "core/rux_day.h"
#include "core/rux_kind.h"
#include "decisions/cards/loop_lines.h"
#include "kit/loop_metric.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"

using namespace Qt::StringLiterals;

namespace rux_estimate {

// Tiles in as many columns of at least `least` as the width holds.
class EstimateGrid : public QWidget
{
public:
    EstimateGrid(QList<QWidget *> tiles, int least)
        : m_tiles(std::move(tiles))
        , m_least(least)
    {
        // The layout is installed on this widget, so the first arrange below also makes the tiles
        // its children, and they are deleted with it.
        m_grid = new QGridLayout(this);
        m_grid->setContentsMargins({});
        m_grid->setVerticalSpacing(16);
        m_grid->setHorizontalSpacing(8);
        // One column until the first resize tells the real width.
        arrange(1);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        const int spacing = m_grid->horizontalSpacing();
        // n columns need n * least + (n - 1) * spacing, so adding one spacing to the width makes
        // the division exact. With 120 and 8, a width of 376 gives 384 / 128 = 3 columns and 375
        // gives 2. The lower bound of 1 matters because arrange divides by the result.
        arrange(std::max(1, (event->size().width() + spacing) / (m_least + spacing)));
    }

private:
    void arrange(int columns)
    {
        // More columns than tiles would leave stretched empty columns, so three tiles in a width
        // fit for seven get three. The inner 1 keeps the divisor above zero for an empty list.
        columns = std::min<int>(columns, std::max<qsizetype>(1, m_tiles.size()));
        // Most of a drag stays within one column count; returning here avoids rebuilding the
        // layout for it.
        if (columns == m_columns)
            return;
        m_columns = columns;
        // Taking a tile out of the layout neither deletes it nor changes its parent.
        for (QWidget *tile : std::as_const(m_tiles))
            m_grid->removeWidget(tile);
        // A grid layout never lowers its column count, so old stretches must be cleared. Going
        // from three columns to two, the third would otherwise keep its stretch and hold a share
        // of the width.
        for (int c = 0; c < m_grid->columnCount(); ++c)
            m_grid->setColumnStretch(c, 0);
        // Fills row by row: with three columns, tile 3 lands in row 1, column 0.
        for (qsizetype i = 0; i < m_tiles.size(); ++i)
            m_grid->addWidget(m_tiles.at(i), int(i) / columns, int(i) % columns, Qt::AlignTop);
        for (int c = 0; c < columns; ++c)
            m_grid->setColumnStretch(c, 1);
    }

    QList<QWidget *> m_tiles;
    QGridLayout *m_grid;
    int m_least;
    // Zero is no possible column count, so the constructor's arrange(1) gets past the early
    // return.
    int m_columns = 0;
};

Tone estimateTone(RuxEstimateCard::Tile::Shade shade)
{
    using Shade = RuxEstimateCard::Tile::Shade;
    // Without a default label a compiler can point out a shade added later; Text leaves the switch
    // and takes the return below.
    switch (shade) {
    case Shade::Accent:
        return Skins::current().accent;
    case Shade::Accent2:
        return Skins::current().accent2;
    case Shade::Text:
        break;
    }
    return Skins::current().text;
}

} // namespace rux_estimate

namespace RuxEstimate {

bool calculated(const std::optional<RuxCostEstimate> &cost)
{
    // Tests that the total is present, not its value, so a cost of 0 still counts.
    return cost && cost->costDayUsd.has_value();
}

bool system2Share(const std::optional<RuxCostEstimate> &cost)
{
    return cost && cost->system2DayUsd && *cost->system2DayUsd > 0;
}

QString total(const RuxCostEstimate &cost)
{
    return u"\u2248 "_s + RuxKind::dollars(cost.costDayUsd);
}

QString price(std::optional<double> perMillion)
{
    // Two fallbacks: a missing price is formatted as 0, and the literal below covers a number that
    // could not be formatted.
    const std::optional<QString> digits = Numbers::usFixed(perMillion.value_or(0), 3);
    // The isolate keeps the sign, dollar and digits in order inside a Hebrew sentence. It must be
    // closed at the end, or the text that follows would be drawn into it.
    QString out = QChar(Bidi::leftToRightIsolate);
    // Moves the minus before the dollar sign: "-0.250" becomes "-$0.250".
    if (digits && digits->startsWith(u'-'))
        out += u"-$"_s + digits->mid(1);
    else
        out += u'$' + digits.value_or(u"0.000"_s);
    return out + QChar(Bidi::popIsolate);
}

} // namespace RuxEstimate

RuxEstimateLine::RuxEstimateLine(std::optional<RuxCostEstimate> cost, QWidget *parent)
    : QWidget(parent)
{
    const QStringList lines = rows(cost);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins({});
    column->setSpacing(2);
    if (lines.isEmpty()) {
        // An explicit hide survives the parent being shown, so the empty line stays out of its
        // layout.
        hide();
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        return;
    }
    setAccessibleName(lines.join(u", "_s));
    auto *first = new QHBoxLayout;
    first->setSpacing(4);
    const QFont font = TextStyle::semibold(TextStyle::caption());
    // As tall as one line of the label's font and aligned to the top, so the symbol stays beside
    // the first line when the label is taller.
    first->addWidget(new SymbolView(u"dollarsign.circle"_s, QFontMetrics(font).height(),
                         [] { return Skins::current().text; }),
        0, Qt::AlignTop);
    first->addWidget(LoopLines::text(lines.first(), font, &Skin::text), 1);
    column->addLayout(first);
    // rows returns two entries at most, so nothing is left out here.
    if (lines.size() > 1)
        column->addWidget(LoopLines::text(lines.at(1), TextStyle::caption(), &Skin::dim));
}

QStringList RuxEstimateLine::rows(const std::optional<RuxCostEstimate> &cost)
{
    if (!RuxEstimate::calculated(cost))
        return {};
    QStringList out {RuxEstimate::total(*cost)
        + L::t(u" ליום · מחושב"_s, u" a day · calculated"_s, u" в день · расчёт"_s)};
    if (RuxEstimate::system2Share(cost))
        out << u"Rux "_s + RuxKind::dollars(cost->ruxDayUsd) + u" + System 2 "_s
                + RuxKind::dollars(cost->system2DayUsd);
    return out;
}

RuxEstimateCard::RuxEstimateCard(std::optional<RuxCostEstimate> cost, QWidget *parent)
    : Card(parent)
{
    using namespace rux_estimate;
    setObjectName(u"learning-loop.estimate"_s);
    setAccessibleName(title());
    add(LoopLines::text(title(), TextStyle::headline(), &Skin::text));
    if (!RuxEstimate::calculated(cost)) {
        QLabel *note = LoopLines::text(pending(), TextStyle::subheadline(), &Skin::dim);
        note->setObjectName(u"learning-loop.estimate.pending"_s);
        add(note);
        return;
    }
    QList<QWidget *> shown;
    for (const Tile &tile : tiles(*cost))
        shown << new LoopMetric(tile.value, tile.label, estimateTone(tile.shade));
    // The tiles get their parent here. Three tiles share a row from 3 * 120 + 2 * 8 = 376 pixels.
    auto *grid = new EstimateGrid(shown, 120);
    grid->setObjectName(u"learning-loop.estimate.tiles"_s);
    add(grid);
    QLabel *how = LoopLines::text(equation(*cost), TextStyle::caption(), &Skin::dim);
    how->setObjectName(u"learning-loop.estimate.how"_s);
    add(how);
    // Rests on the same system2Share test as the fourth tile, so tile and sentence appear
    // together.
    if (const std::optional<QString> share = system2Sentence(*cost)) {
        QLabel *line = LoopLines::text(*share, TextStyle::caption(), &Skin::accent2);
        line->setObjectName(u"learning-loop.estimate.system2"_s);
        add(line);
    }
    add(LoopLines::text(explanation(), TextStyle::caption(), &Skin::faint));
}

QString RuxEstimateCard::title()
{
    return L::t(u"עלות מחושבת ליום"_s, u"Calculated cost a day"_s, u"Расчётная стоимость в день"_s);
}

QString RuxEstimateCard::pending()
{
    return L::t(u"העלות עוד מחושבת. היא תופיע ברענון הבא."_s,
        u"The cost is still being calculated. It shows on the next refresh."_s,
        u"Стоимость ещё считается. Она появится при следующем обновлении."_s);
}

QList<RuxEstimateCard::Tile> RuxEstimateCard::tiles(const RuxCostEstimate &cost)
{
    QList<Tile> out {
        {RuxEstimate::total(cost), L::t(u"ממוצע ליום"_s, u"Average a day"_s, u"В среднем в день"_s),
            Tile::Shade::Accent},
        {RuxDay::decisions(cost.decisionsDay),
            L::t(u"החלטות ביום"_s, u"Decisions a day"_s, u"Решений в день"_s), Tile::Shade::Text},
        {RuxKind::tokens(cost.tokensDecision),
            L::t(u"טוקנים להחלטה"_s, u"Tokens a decision"_s, u"Токенов на решение"_s), Tile::Shade::Text}};
    if (RuxEstimate::system2Share(cost))
        out << Tile {RuxKind::dollars(cost.system2DayUsd),
            L::t(u"System 2 ליום"_s, u"System 2 a day"_s, u"System 2 в день"_s), Tile::Shade::Accent2};
    return out;
}

QString RuxEstimateCard::equation(const RuxCostEstimate &cost)
{
    // Ends in the Rux part of the day, not the full total, because System 2 is outside this
    // product. For example 120 * 850 = 102,000 tokens, which at $0.250 a million is $0.0255,
    // written $0.03.
    return L::t(u"החישוב: "_s, u"How: "_s, u"Расчёт: "_s) + RuxDay::decisions(cost.decisionsDay)
        + L::t(u" החלטות ביום × "_s, u" decisions a day × "_s, u" решений в день × "_s)
        + RuxKind::tokens(cost.tokensDecision)
        + L::t(u" טוקנים להחלטה × "_s, u" tokens a decision × "_s, u" токенов на решение × "_s)
        + RuxEstimate::price(cost.pricePerMtok)
        + L::t(
            u" למיליון טוקנים של Rux = "_s, u" per million Rux tokens = "_s, u" за миллион токенов Rux = "_s)
        + RuxKind::dollars(cost.ruxDayUsd) + L::t(u" ליום."_s, u" a day."_s, u" в день."_s);
}

std::optional<QString> RuxEstimateCard::system2Sentence(const RuxCostEstimate &cost)
{
    if (!RuxEstimate::system2Share(cost))
        return std::nullopt;
    return L::t(u"ועוד System 2 שמשכתב אותה: "_s, u"Plus the System 2 that rewrites it: "_s,
               u"И System 2, который её переписывает: "_s)
        + RuxKind::dollars(cost.system2DayUsd)
        + L::t(u" ליום, החציון שנמדד במערכות Rux הפעילות שלנו."_s,
            u" a day, the median measured on our own live Rux systems."_s,
            u" в день, медиана наших работающих систем Rux."_s);
}

QString RuxEstimateCard::explanation()
{
    return L::t(
        u"כמה החלטות וכמה טקסט כל אחת: הערכה של Rux לפי המערכות שכבר רצות אצלנו ונמדדו. המחיר הוא התעריף האמיתי שלנו ב-Rux."_s,
        u"How many decisions and how much text each reads: Rux's estimate against the systems we already run and measure. The price is our real Rux rate."_s,
        u"Сколько решений и сколько текста в каждом: оценка Rux по нашим уже измеренным системам. Цена: наш реальный тариф Rux."_s);
}
