/*
 * Turns health figures into localised strings and builds the summary's sections as widgets that
 * paint their own rows. A section starts in window(), split() or list(), which put a title over a
 * TileGrid, SplitRows or WorkoutRows; these take their strings, bar lengths and separator flags
 * from HealthPanel's static helpers. Horizontal positions are worked out left to right and then
 * mirrored by lead() for right-to-left layouts. Each widget's height calculation and its
 * paintEvent use the same paddings and gaps, so the two must change together or rows are clipped
 * or leave empty space.
 */
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/bidi.h"
#include "core/dates.h"
#include "core/health_activity.h"
#include "core/lang.h"
#include "core/numbers.h"
#include "kit/ink.h"
#include "kit/rounded_panel.h"
#include "kit/skins.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "health/health_panel.h"

using namespace Qt::StringLiterals;

namespace health_sections_file {

const QString dash = u"\u2014"_s;
const QString dot = u" \u00B7 "_s;

// Within this a double converts to a 64-bit integer without overflow.
constexpr double wholeLimit = 9.2233720368547758e18;

QLabel *sectionTitle(const QString &text, QWidget *parent)
{
    // Starts in the interface's direction whatever its first word.
    auto *title = new QLabel(
        QGuiApplication::layoutDirection() == Qt::RightToLeft ? Bidi::mark(true) + text : text, parent);
    // Without this QLabel guesses the format, and a title that looks like markup would be rendered
    // as rich text.
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    title->setFont(TextStyle::weighted(TextStyle::subheadline(), QFont::Bold));
    Tint::text(title, &Skin::text);
    return title;
}

// Rectangles laid out from the leading edge: mirrored across `width` right to left.
QRectF lead(const QRectF &box, qreal width, Qt::LayoutDirection direction)
{
    if (direction == Qt::LeftToRight)
        return box;
    // The box keeps its size and its distance from the leading edge: x 34, width 100 in a widget
    // 300 wide becomes x 300 - 34 - 100 = 166. Applying it twice gives the first box back, so a
    // rectangle must pass through here exactly once.
    return {width - box.x() - box.width(), box.y(), box.width(), box.height()};
}

Qt::Alignment leading(Qt::LayoutDirection direction)
{
    // AlignAbsolute stops Qt from swapping left and right itself in a right-to-left layout. The
    // side is already chosen here, and a second swap would undo it.
    return Qt::AlignAbsolute | (direction == Qt::LeftToRight ? Qt::AlignLeft : Qt::AlignRight);
}

Qt::Alignment trailing(Qt::LayoutDirection direction)
{
    return Qt::AlignAbsolute | (direction == Qt::LeftToRight ? Qt::AlignRight : Qt::AlignLeft);
}

// The font at the largest of its sizes down to `limit` of it at which `text` fits `width`.
QFont shrunk(const QFont &font, const QString &text, qreal width, qreal limit)
{
    // A font set in points reports a pixel size of -1, so the size is read and written back in the
    // unit the font already uses.
    const bool pixels = font.pixelSize() > 0;
    const qreal size = pixels ? font.pixelSize() : font.pointSizeF();
    QFont tried = font;
    // Goes down in steps of 0.05. Repeated subtraction leaves a small rounding error, and the 1e-9
    // keeps the step at the limit itself from being lost: a limit of 0.6 tries 1.0, 0.95 and so on
    // down to 0.6.
    for (qreal scale = 1.0; scale >= limit - 1e-9; scale -= 0.05) {
        // Pixel sizes are whole numbers, so 15 at 0.95 is 14.25 and becomes 14. The lower bound of
        // 1 is there because Qt refuses a pixel size of zero.
        if (pixels)
            tried.setPixelSize(std::max(1, int(std::lround(size * scale))));
        else
            tried.setPointSizeF(size * scale);
        if (QFontMetricsF(tried).horizontalAdvance(text) <= width)
            break;
    }
    // When no size fits, this is the smallest one tried and the text is still too wide, so the
    // caller has to shorten it.
    return tried;
}

// Shrinks first and cuts with an ellipsis only what is still too wide at the smallest size. It
// uses the pen the caller has set and leaves the painter with the fitted font.
void drawFitted(QPainter &painter, const QRectF &box, const QString &text, const QFont &font, qreal limit,
    Qt::Alignment alignment)
{
    const QFont fitted = shrunk(font, text, box.width(), limit);
    painter.setFont(fitted);
    painter.drawText(box, alignment | Qt::AlignVCenter | Qt::TextSingleLine,
        QFontMetricsF(fitted).elidedText(text, Qt::ElideRight, box.width()));
}

// The figure tiles of one window: four equal columns, 8 apart, filled row by row from the
// leading edge.
class TileGrid : public QWidget
{
public:
    TileGrid(QList<HealthPanel::Tile> tiles, QWidget *parent)
        : QWidget(parent)
        , m_tiles(std::move(tiles))
    {
        setObjectName(u"health.tiles"_s);
        // The height follows from the rows, so it is fixed vertically and reported through
        // heightForWidth; the width may stretch.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        Tint::repaint(this);
        QStringList spoken;
        // Reads the member, as the parameter has been moved from by now. The tiles are only
        // painted, so this name is what a screen reader gets: "5 workouts, 120 minutes".
        for (const HealthPanel::Tile &tile : m_tiles)
            spoken.append(tile.value + u' ' + tile.label);
        setAccessibleName(spoken.join(u", "_s));
    }
    const QList<HealthPanel::Tile> &tiles() const { return m_tiles; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override
    {
        // Division rounded up: 4 tiles give (4 + 3) / 4 = 1 row, 5 give 2, and none gives 0, which
        // the next line needs so as not to return a negative gap. The column count is constant, so
        // the width plays no part.
        const int rows = int((m_tiles.size() + columns - 1) / columns);
        return rows == 0 ? 0 : rows * tileHeight() + (rows - 1) * gap;
    }
    QSize sizeHint() const override { return {4 * 40 + 3 * gap, heightForWidth(0)}; }
    QSize minimumSizeHint() const override { return {4 * 10 + 3 * gap, heightForWidth(0)}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Skin &skin = Skins::current();
        // What is left after the three gaps, in four parts: 344 wide gives (344 - 24) / 4 = 80.
        // The floor of 10 matches minimumSizeHint; in a narrower widget the last columns run past
        // the edge.
        const qreal cell = std::max<qreal>(10, (width() - 3.0 * gap) / columns);
        const QFont valueFont = TextStyle::weighted(TextStyle::headline(), QFont::Black);
        const QFont labelFont = TextStyle::weighted(TextStyle::caption2(), QFont::DemiBold);
        const qreal valueHeight = QFontMetricsF(valueFont).height();
        const qreal labelHeight = QFontMetricsF(labelFont).height();
        for (qsizetype i = 0; i < m_tiles.size(); ++i) {
            const qsizetype row = i / columns;
            const qsizetype column = i % columns;
            // With cells of 80, tile 5 is row 1, column 1 and starts at x = 1 * (80 + 8) = 88
            // before mirroring.
            const QRectF box
                = lead(QRectF(column * (cell + gap), row * (tileHeight() + gap), cell, tileHeight()), width(),
                    layoutDirection());
            QPainterPath ground;
            ground.addRoundedRect(box, 12, 12);
            painter.fillPath(ground, Tone::faded(skin.frost.resolve(), 0.05));
            // The 9 above and below, and the 2 between value and label further down, are the same
            // numbers tileHeight() adds up.
            const QRectF inner = box.adjusted(4, 9, -4, -9);
            painter.setPen(skin.text.resolve());
            drawFitted(painter, QRectF(inner.x(), inner.y(), inner.width(), valueHeight), m_tiles[i].value,
                valueFont, 0.6, Qt::AlignHCenter);
            painter.setPen(skin.dim.resolve());
            drawFitted(painter, QRectF(inner.x(), inner.y() + valueHeight + 2, inner.width(), labelHeight),
                m_tiles[i].label, labelFont, 0.7, Qt::AlignHCenter);
        }
    }

private:
    // Padding, value line, 2 between, label line, padding. The fonts must be the ones paintEvent
    // draws with. Rounding up keeps a fractional font height from cutting the label.
    static int tileHeight()
    {
        const QFont valueFont = TextStyle::weighted(TextStyle::headline(), QFont::Black);
        const QFont labelFont = TextStyle::weighted(TextStyle::caption2(), QFont::DemiBold);
        return int(
            std::ceil(9 + QFontMetricsF(valueFont).height() + 2 + QFontMetricsF(labelFont).height() + 9));
    }
    static constexpr int columns = 4;
    static constexpr int gap = 8;
    QList<HealthPanel::Tile> m_tiles;
};

// The activity rows, painted as one: symbol, title and summary, and a bar under them.
class SplitRows : public QWidget
{
public:
    SplitRows(QList<HealthView::Activity> activities, QWidget *parent)
        : QWidget(parent)
        , m_activities(std::move(activities))
        , m_top(HealthPanel::top(m_activities))
    {
        setObjectName(u"health.split.rows"_s);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        Tint::repaint(this);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override
    {
        const auto rows = int(m_activities.size());
        return rows == 0 ? 0 : rows * rowHeight() + (rows - 1) * gap;
    }
    QSize sizeHint() const override { return {240, heightForWidth(0)}; }
    QSize minimumSizeHint() const override { return {120, heightForWidth(0)}; }

    // The bar of row `index`, in this widget's coordinates.
    QRectF bar(qsizetype index) const
    {
        // Zero rather than negative when the widget is narrower than the symbol column.
        const qreal room = std::max<qreal>(0, width() - textLeft);
        const qreal y = index * (rowHeight() + gap) + lineHeight() + 4;
        // barWidth() never returns less than 6, which can be more than the room in a very narrow
        // widget, hence the cap. With 200 of room, 30 minutes against a top of 120 gives a bar of
        // 50.
        const qreal length = std::min(room, HealthPanel::barWidth(m_activities[index].minutes, m_top, room));
        return lead(QRectF(textLeft, y, length, 5), width(), layoutDirection());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Skin &skin = Skins::current();
        const Qt::LayoutDirection direction = layoutDirection();
        const QFont titleFont = TextStyle::semibold(TextStyle::subheadline());
        const QFont summaryFont = TextStyle::caption();
        const qreal room = std::max<qreal>(0, width() - textLeft);
        for (qsizetype i = 0; i < m_activities.size(); ++i) {
            const HealthView::Activity &activity = m_activities[i];
            const qreal y = i * (rowHeight() + gap);
            const qreal symbolSize = 18;
            // Centred in the 24 wide symbol column, 3 from its edge, and vertically over the whole
            // row including the bar. textLeft is that column plus 10.
            const QRectF symbol = lead(
                QRectF((24 - symbolSize) / 2, y + (rowHeight() - symbolSize) / 2, symbolSize, symbolSize),
                width(), direction);
            Symbols::paint(
                painter, symbol, HealthActivity::symbol(activity.activity), skin.accent.resolve(), direction);

            const QString summary = HealthPanel::activitySummary(activity);
            painter.setFont(summaryFont);
            // The summary is measured first and takes the width it needs, up to the whole room,
            // with 1 spare for fractional advances. It is not elided; the title gives way instead.
            const qreal summaryWidth
                = std::min(room, QFontMetricsF(summaryFont).horizontalAdvance(summary) + 1);
            const QRectF line(textLeft, y, room, lineHeight());
            painter.setPen(skin.dim.resolve());
            painter.drawText(
                lead(QRectF(line.right() - summaryWidth, y, summaryWidth, lineHeight()), width(), direction),
                trailing(direction) | Qt::AlignVCenter | Qt::TextSingleLine, summary);
            // The title gets the rest after a space of 6 and is elided to it. With no rest the
            // width is zero, not negative.
            const qreal titleWidth = std::max<qreal>(0, room - summaryWidth - 6);
            painter.setFont(titleFont);
            painter.setPen(skin.text.resolve());
            painter.drawText(lead(QRectF(textLeft, y, titleWidth, lineHeight()), width(), direction),
                leading(direction) | Qt::AlignVCenter | Qt::TextSingleLine,
                QFontMetricsF(titleFont).elidedText(
                    HealthActivity::title(activity.activity), Qt::ElideRight, titleWidth));

            QPainterPath capsule;
            // A radius of 2.5 is half the bar's height of 5, which makes the ends round.
            capsule.addRoundedRect(bar(i), 2.5, 2.5);
            painter.fillPath(capsule, Tone::faded(skin.accent.resolve(), 0.85));
        }
    }

private:
    // The taller of the title and summary fonts, since both are centred vertically on the same
    // line.
    static qreal lineHeight()
    {
        return std::max(QFontMetricsF(TextStyle::semibold(TextStyle::subheadline())).height(),
            QFontMetricsF(TextStyle::caption()).height());
    }
    // The text line, 4 of space and the bar of 5, as bar() places them, but never less than the
    // symbol column's 24. A line height of 18 gives 27.
    static int rowHeight() { return int(std::ceil(std::max<qreal>(24, lineHeight() + 4 + 5))); }
    static constexpr int gap = 8;
    static constexpr qreal textLeft = 24 + 10;
    // Must stay declared before m_top, whose initialiser reads it: members are initialised in
    // declaration order, whatever the constructor's list says.
    QList<HealthView::Activity> m_activities;
    double m_top;
};

// The recent workouts, painted as one: icon, title and duration, when and source, the detail,
// and the lines between rows.
class WorkoutRows : public QWidget
{
public:
    WorkoutRows(QList<HealthView::Workout> workouts, QWidget *parent)
        : QWidget(parent)
        , m_workouts(std::move(workouts))
        , m_separated(HealthPanel::separators(m_workouts))
    {
        setObjectName(u"health.workouts.rows"_s);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        Tint::repaint(this);
        m_rows.reserve(m_workouts.size());
        // Every text is made once here, so painting and measuring only read strings. m_rows has
        // one entry per workout in the same order, and m_separated and both height lists are read
        // with the same index.
        for (const HealthView::Workout &workout : m_workouts) {
            Row row;
            row.title = HealthActivity::title(workout.activity);
            row.symbol = HealthActivity::symbol(workout.activity);
            row.duration = HealthPanel::duration(workout.minutes);
            row.when = HealthPanel::when(workout.start_at);
            // A workout without a source gets the time alone, with no separator left hanging at
            // the end.
            if (!workout.source.isEmpty())
                row.when += dot + workout.source;
            row.detail = HealthPanel::detail(workout);
            m_rows.append(row);
        }
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        measure(width);
        return m_measuredHeight;
    }
    // This measures at 280 and so replaces the cached heights with those for that width.
    QSize sizeHint() const override { return {280, heightForWidth(280)}; }
    // The height is left at zero because the real one depends on the width and comes from
    // heightForWidth.
    QSize minimumSizeHint() const override { return {120, 0}; }
    // Lines drawn between rows.
    qsizetype lines() const { return std::count(m_separated.begin(), m_separated.end(), true); }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The cached heights may belong to another width, since sizeHint() and a layout's
        // heightForWidth() share the cache. Without this the rows could be placed by wrapping that
        // does not match the widget.
        measure(width());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Skin &skin = Skins::current();
        const Qt::LayoutDirection direction = layoutDirection();
        const Fonts fonts;
        const qreal room = std::max<qreal>(0, width() - textLeft);
        const QColor green = Ink::green().resolve();
        qreal y = 0;
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            const Row &row = m_rows[i];
            const qreal height = m_heights[i];
            // Rows outside the area to be repainted are skipped, but y still moves on below, so
            // the later rows keep their places.
            if (y + height >= event->rect().top() && y <= event->rect().bottom()) {
                const qreal top = y + 6;
                const QRectF icon = lead(QRectF(0, top, 40, 40), width(), direction);
                QPainterPath square;
                square.addRoundedRect(icon, 11, 11);
                painter.fillPath(square, Tone::faded(green, 0.12));
                Symbols::paint(painter, icon.adjusted(10, 10, -10, -10), row.symbol, green, direction);

                // As in the split, the figure at the trailing edge is sized first and the title is
                // elided to what remains.
                const qreal durationWidth
                    = std::min(room, QFontMetricsF(fonts.duration).horizontalAdvance(row.duration) + 1);
                painter.setPen(skin.text.resolve());
                painter.setFont(fonts.duration);
                painter.drawText(lead(QRectF(width() - durationWidth, top, durationWidth, fonts.lineHeight),
                                     width(), direction),
                    trailing(direction) | Qt::AlignVCenter | Qt::TextSingleLine, row.duration);
                const qreal titleWidth = std::max<qreal>(0, room - durationWidth - 6);
                painter.setFont(fonts.title);
                painter.drawText(
                    lead(QRectF(textLeft, top, titleWidth, fonts.lineHeight), width(), direction),
                    leading(direction) | Qt::AlignVCenter | Qt::TextSingleLine,
                    QFontMetricsF(fonts.title).elidedText(row.title, Qt::ElideRight, titleWidth));

                qreal line = top + fonts.lineHeight + 3;
                painter.setFont(fonts.when);
                painter.setPen(skin.faint.resolve());
                const qreal whenHeight = QFontMetricsF(fonts.when).height();
                painter.drawText(lead(QRectF(textLeft, line, room, whenHeight), width(), direction),
                    leading(direction) | Qt::AlignVCenter | Qt::TextSingleLine,
                    QFontMetricsF(fonts.when).elidedText(row.when, Qt::ElideRight, room));
                line += whenHeight;
                // An empty detail takes neither the line nor the 3 above it; measure() makes the
                // same exception. The detail is the one text here that wraps, into the height
                // measured for this width.
                if (!row.detail.isEmpty()) {
                    line += 3;
                    painter.setFont(fonts.detail);
                    painter.setPen(skin.dim.resolve());
                    painter.drawText(
                        lead(QRectF(textLeft, line, room, m_detailHeights[i]), width(), direction),
                        leading(direction) | Qt::AlignTop | Qt::TextWordWrap, row.detail);
                }
            }
            y += height;
            // Has to advance exactly as measure() counts. After a row ending at 52 the line is
            // drawn at 52 + 8 = 60 and the next row starts at 60 + 1 + 8 = 69; without a line it
            // starts at 60.
            if (m_separated[i]) {
                painter.fillRect(QRectF(0, y + gap, width(), 1), skin.line.resolve());
                y += gap + 1;
            }
            y += gap;
        }
    }

private:
    struct Row
    {
        QString title;
        QString symbol;
        QString duration;
        QString when;
        QString detail;
    };
    // The default initialisers run in declaration order, so title and duration must stay above
    // lineHeight, which measures them. Both measure() and paintEvent build their fonts from here
    // and so agree on the line heights.
    struct Fonts
    {
        QFont title = TextStyle::semibold(TextStyle::subheadline());
        QFont duration = TextStyle::weighted(TextStyle::subheadline(), QFont::Bold);
        QFont when = TextStyle::caption2();
        QFont detail = TextStyle::caption();
        qreal lineHeight = std::max(QFontMetricsF(title).height(), QFontMetricsF(duration).height());
    };

    void measure(int width) const
    {
        // The heights are kept while the width stays the same, as layouts ask repeatedly. An empty
        // list does not count as measured, so without workouts the short loop simply runs again.
        if (width == m_measuredWidth && !m_heights.isEmpty())
            return;
        m_measuredWidth = width;
        const Fonts fonts;
        // At least 1, so that wrapping has a positive width to work with even when the widget is
        // narrower than the icon column.
        const int room = std::max(1, int(width - textLeft));
        const QFontMetricsF detail(fonts.detail);
        const qreal whenHeight = QFontMetricsF(fonts.when).height();
        m_heights.clear();
        m_detailHeights.clear();
        qreal total = 0;
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            const Row &row = m_rows[i];
            // The rectangle is made very tall so that only its width limits the text. The wrap
            // flag and the font are those of paintEvent; a difference would give a height that
            // does not fit the drawn lines.
            qreal detailHeight = 0;
            if (!row.detail.isEmpty())
                detailHeight
                    = detail.boundingRect(QRectF(0, 0, room, 1e6), Qt::TextWordWrap, row.detail).height();
            m_detailHeights.append(detailHeight);
            qreal text = fonts.lineHeight + 3 + whenHeight + (row.detail.isEmpty() ? 0 : 3 + detailHeight);
            // The icon's 40 is the least content height, with 6 above and below: a text of 35
            // gives a row of 52, a text of 58 one of 70.
            const qreal height = 6 + std::max<qreal>(40, text) + 6;
            m_heights.append(height);
            total += height;
            if (m_separated[i])
                total += gap + 1;
            // The gap stands between rows only. paintEvent also adds one after the last row, where
            // nothing is drawn any more.
            if (i + 1 < m_rows.size())
                total += gap;
        }
        m_measuredHeight = int(std::ceil(total));
    }

    static constexpr int gap = 8;
    static constexpr qreal textLeft = 40 + 12;
    // Must stay declared before m_separated, which is initialised from it.
    QList<HealthView::Workout> m_workouts;
    QList<bool> m_separated;
    QList<Row> m_rows;
    // No widget has this width, so the first request always measures. The cache is mutable because
    // the const size functions fill it.
    mutable int m_measuredWidth = -1;
    mutable int m_measuredHeight = 0;
    mutable QList<qreal> m_heights;
    mutable QList<qreal> m_detailHeights;
};

// A titled section on a faint rounded ground, 14 inside.
QWidget *framed(const QString &id, const QString &title, QWidget *rows, QWidget *parent)
{
    // The colour is passed as a function, so it is taken from the skin that is current when it is
    // called and not fixed at construction.
    auto *box = new RoundedPanel([] { return Skins::current().frost.opacity(0.04); }, 16, parent);
    box->setObjectName(id);
    box->setAccessibleName(title);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    column->addWidget(sectionTitle(title, box));
    // The rows arrive without a parent; from here the box owns them and deletes them with itself.
    rows->setParent(box);
    column->addWidget(rows);
    return box;
}

} // namespace health_sections_file

using namespace health_sections_file;

QString HealthPanel::whole(double value)
{
    // wholeLimit is 2^63, one more than the largest long long, so the limit itself is refused too:
    // casting a value out of range is undefined. NaN compares false with both limits and is caught
    // only by isfinite.
    if (!std::isfinite(value) || value <= -wholeLimit || value >= wholeLimit)
        return dash;
    return Numbers::format("%lld", static_cast<long long>(std::trunc(value)));
}

QString HealthPanel::oneDecimal(double value)
{
    if (!std::isfinite(value) || std::abs(value) >= 1e15)
        return dash;
    return Numbers::format("%.1f", value);
}

QString HealthPanel::shortText(double value)
{
    // 12345 becomes 12.345 and is shown as "12.3k", while 9999.9 goes to whole() and is shown as
    // "9999". Infinity enters this branch and needs its own check; NaN and negative values fail
    // the comparison and are left to whole().
    if (value >= 10000) {
        const double thousands = value / 1000;
        if (!std::isfinite(thousands) || thousands >= 1e15)
            return dash;
        return Numbers::format("%.1fk", thousands);
    }
    return whole(value);
}

QString HealthPanel::duration(double minutes)
{
    // Rounded before whole() because that one cuts: 44.6 minutes would otherwise read 44 instead
    // of 45.
    return whole(std::round(minutes)) + L::t(u" דק׳"_s, u" min"_s, u" мин"_s);
}

QString HealthPanel::activitySummary(const HealthView::Activity &activity)
{
    // Count, minutes and energy, each cut to a whole number, as in "5 · 230 min · 1800 kcal".
    // Unlike in duration(), 44.6 minutes read 44 here.
    return whole(activity.count) + dot + whole(activity.minutes)
        + L::t(u" דק׳ · "_s, u" min · "_s, u" мин · "_s) + whole(activity.kcal)
        + L::t(u" קל׳"_s, u" kcal"_s, u" ккал"_s);
}

QString HealthPanel::detail(const HealthView::Workout &workout)
{
    QStringList parts;
    // A part appears only for a figure above zero, which also leaves out NaN. For 320 kcal, 5240
    // m, an average of 142 and a peak of 171 the English text is "320 kcal · 5.2 km · 142 bpm (max
    // 171)". With no figures the result is empty, and WorkoutRows then drops the line.
    if (workout.kcal > 0)
        parts.append(whole(workout.kcal) + L::t(u" קל׳"_s, u" kcal"_s, u" ккал"_s));
    if (workout.distance_m > 0)
        parts.append(oneDecimal(workout.distance_m / 1000) + L::t(u" ק״מ"_s, u" km"_s, u" км"_s));
    // The peak is written only as an addition to the average, so a workout with a peak but no
    // average shows neither.
    if (workout.avg_hr > 0) {
        const QString average = whole(workout.avg_hr);
        QString heart = L::t(u"דופק "_s + average, average + u" bpm"_s, u"пульс "_s + average);
        if (workout.max_hr > 0)
            heart += L::t(u" (שיא "_s, u" (max "_s, u" (макс "_s) + whole(workout.max_hr) + u')';
        parts.append(heart);
    }
    return parts.join(dot);
}

QString HealthPanel::when(double seconds)
{
    // Chosen by the interface language like the other texts, so weekday and month names do not
    // follow the system's locale.
    const QLocale locale(L::t(u"he_IL"_s, u"en_GB"_s, u"ru_RU"_s));
    // Abbreviated weekday, day without a leading zero, abbreviated month, 24-hour time.
    return Dates::fixed(seconds, u"ddd d MMM · HH:mm"_s, locale);
}

QList<HealthPanel::Tile> HealthPanel::tiles(const HealthView::Window &window, std::optional<double> streak)
{
    // These three are shown even when zero. The others follow in a fixed order and only when there
    // is something to show, so the grid has between three and eight tiles, at most two rows.
    QList<Tile> out {{whole(window.workouts), L::t(u"אימונים"_s, u"workouts"_s, u"трен."_s)},
        {whole(window.minutes), L::t(u"דקות"_s, u"minutes"_s, u"минут"_s)},
        {whole(window.kcal), L::t(u"קלוריות"_s, u"kcal"_s, u"ккал"_s)}};
    // Already in kilometres, unlike a workout's distance_m, which detail() divides by 1000.
    if (window.distance_km > 0)
        out.append({oneDecimal(window.distance_km), L::t(u"ק״מ"_s, u"km"_s, u"км"_s)});
    // Depends on the value being present, not on its size: a streak of 0 still gets a tile.
    if (streak)
        out.append({whole(*streak), L::t(u"ימים ברצף"_s, u"day streak"_s, u"дней подряд"_s)});
    if (window.avg_hr > 0)
        out.append({whole(window.avg_hr), L::t(u"דופק ממוצע"_s, u"avg bpm"_s, u"ср. пульс"_s)});
    if (window.steps > 0)
        out.append({shortText(window.steps), L::t(u"צעדים"_s, u"steps"_s, u"шагов"_s)});
    if (window.active_kcal > 0)
        out.append(
            {shortText(window.active_kcal), L::t(u"קלוריות פעילות"_s, u"active kcal"_s, u"акт. ккал"_s)});
    return out;
}

double HealthPanel::top(const QList<HealthView::Activity> &activities)
{
    double top = 1;
    bool any = false;
    for (const HealthView::Activity &activity : activities) {
        // An infinite value would become the top and press every other bar down to the minimum.
        // For 30, NaN and 120 the result is 120.
        if (!std::isfinite(activity.minutes))
            continue;
        top = any ? std::max(top, activity.minutes) : activity.minutes;
        any = true;
    }
    // The result can be below 1, as for a single activity of 0.5 minutes; barWidth() takes care of
    // that.
    return any ? top : 1;
}

qreal HealthPanel::barWidth(double minutes, double top, qreal width)
{
    // Never below 1, which rules out division by zero and keeps tiny figures from filling the bar:
    // 0.5 minutes at a width of 200 gives 100.
    const double divisor = top > 1 ? top : 1;
    const double share = std::isfinite(minutes) ? width * minutes / divisor : 0;
    // Shares that are small, negative or not finite all end at 6. One minute of 120 at a width of
    // 200 is 1.67 and is drawn as 6. The result may exceed a width below 6, so the caller caps it.
    return std::max<qreal>(6, std::isfinite(share) ? share : 6);
}

QList<bool> HealthPanel::separators(const QList<HealthView::Workout> &workouts)
{
    QList<bool> out;
    out.reserve(workouts.size());
    // last() must not be called on an empty list. For the uuids a, b, c the flags are true, true,
    // false; for a, c, c they are true, false, false. The final flag is always false, so no line
    // is drawn under the last row.
    const QString last = workouts.isEmpty() ? QString() : workouts.last().uuid;
    for (const HealthView::Workout &workout : workouts)
        out.append(workout.uuid != last);
    return out;
}

QWidget *HealthPanel::window(
    const QString &title, const HealthView::Window &window, std::optional<double> streak, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(u"health.window"_s);
    box->setAccessibleName(title);
    auto *column = new QVBoxLayout(box);
    // Clears the margins the style would give the layout: this section has no ground of its own,
    // unlike the framed ones.
    column->setContentsMargins({});
    column->setSpacing(8);
    column->addWidget(sectionTitle(title, box));
    column->addWidget(new TileGrid(tiles(window, streak), box));
    return box;
}

QWidget *HealthPanel::split(const QList<HealthView::Activity> &activities, QWidget *parent)
{
    // The 30 days are only part of the title. The activities are drawn as given, in their order,
    // without filtering or sorting.
    return framed(u"health.split"_s,
        L::t(u"לפי סוג אימון, 30 יום"_s, u"By activity, 30 days"_s, u"По видам, 30 дней"_s),
        new SplitRows(activities, nullptr), parent);
}

QWidget *HealthPanel::list(const QList<HealthView::Workout> &workouts, QWidget *parent)
{
    // The rows are made without a parent because framed() creates the box that takes them over.
    return framed(u"health.workouts"_s,
        L::t(u"אימונים אחרונים"_s, u"Recent workouts"_s, u"Последние тренировки"_s),
        new WorkoutRows(workouts, nullptr), parent);
}
