/*
 * Draws how the versions of the current evaluation set scored, as a card with a chart and its
 * legend. The card first narrows the reply to that set, and shows a line of text instead of the
 * chart when none of those versions has a score. The chart keeps its own list of versions and
 * works out every position anew at each paint, from the widget's size and font. Axis, points and
 * labels share one index per version, so a version without a score still takes up its place.
 */
#include "decisions/system/loop_quality.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/device_region.h"
#include "core/lang.h"
#include "core/loop_text.h"
#include "core/numbers.h"
#include "decisions/cards/loop_lines.h"
#include "decisions/system/learning_loop_detail.h"
#include "decisions/system/loop_history.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

namespace loop_quality {

constexpr int qualityHeight = 210;
// A target for the step between labels, not a fixed number: 6 versions give a step of 2 and 3
// labels.
constexpr int wantedLabels = 5;
constexpr double pointRadius = 3.5;
constexpr double diamondRadius = 4.5;

// A fraction held to the chart's 0 … 1; none when it is not a number.
std::optional<double> held(std::optional<double> value)
{
    // Tested before the clamp, because NaN compares false with both bounds and would pass through
    // it into the drawing. Finite values outside the range are moved to its edge: 1.2 becomes 1
    // and -0.1 becomes 0.
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return std::clamp(*value, 0.0, 1.0);
}

// Draws with whatever pen and brush the painter holds, so the caller sets both first. `r` runs
// from the middle to a corner: 4.5 gives a diamond 9 wide and 9 high.
void drawDiamond(QPainter &painter, QPointF at, double r)
{
    QPainterPath path;
    path.moveTo(at.x(), at.y() - r);
    path.lineTo(at.x() + r, at.y());
    path.lineTo(at.x(), at.y() + r);
    path.lineTo(at.x() - r, at.y());
    path.closeSubpath();
    painter.drawPath(path);
}

// One key of the legend: the series' mark in its colour and its name.
class QualityKey : public QWidget
{
public:
    // Takes a function instead of a colour and calls it at each paint, so a repaint after a change
    // of skin shows the new colour.
    QualityKey(const QString &name, bool diamond, std::function<Tone()> tone)
        : m_diamond(diamond)
        , m_tone(std::move(tone))
    {
        // Room for the larger mark, the diamond of 9, with a margin for its smoothed edges.
        setFixedSize(12, 12);
        setAccessibleName(name);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_tone().resolve());
        const QPointF middle = QRectF(rect()).center();
        if (m_diamond)
            drawDiamond(painter, middle, diamondRadius);
        else
            painter.drawEllipse(middle, pointRadius, pointRadius);
    }

private:
    bool m_diamond;
    std::function<Tone()> m_tone;
};

// The marks use the same radii and colours as the chart's points; a change to either in paintEvent
// has to be made here as well, or the legend no longer matches.
QWidget *legend()
{
    auto *row = new QWidget;
    row->setObjectName(u"learning-loop.quality-legend"_s);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins({});
    layout->setSpacing(6);
    const auto add = [&](const QString &name, bool diamond, std::function<Tone()> tone) {
        layout->addWidget(new QualityKey(name, diamond, tone), 0, Qt::AlignVCenter);
        QLabel *label = LoopLines::text(name, TextStyle::caption(), &Skin::dim);
        label->setWordWrap(false);
        layout->addWidget(label);
        layout->addSpacing(10);
    };
    add(LoopHistory::scoreWord(), false, [] { return Skins::current().accent; });
    add(LoopHistory::holdoutWord(), true, [] { return Ink::green(); });
    layout->addStretch(1);
    return row;
}

} // namespace loop_quality

namespace LoopQuality {

// Keeps the reply's order, which becomes the order from left to right in the chart. When the loop
// has no set, the absent values compare equal, so the versions without a set are the ones kept.
QList<LearningLoopPayload::Version> current(const LearningLoopPayload &reply)
{
    QList<LearningLoopPayload::Version> out;
    for (const LearningLoopPayload::Version &version : reply.versions) {
        if (version.cohortId == reply.loop.cohortId)
            out << version;
    }
    return out;
}

// One version with either of the two scores is enough for the chart to appear.
bool measured(const QList<LearningLoopPayload::Version> &versions)
{
    return std::any_of(versions.cbegin(), versions.cend(),
        [](const LearningLoopPayload::Version &version) { return version.score || version.holdoutScore; });
}

BarChart::Data axis(const QList<LearningLoopPayload::Version> &versions)
{
    BarChart::Data data;
    const qsizetype count = versions.size();
    // About five labels, evenly spaced from the first; the last stands too when it fits the step.
    const qsizetype step
        = std::max<qsizetype>(1, (count + loop_quality::wantedLabels - 1) / loop_quality::wantedLabels);
    // Skipped versions get an empty string instead of being left out, so label i still belongs to
    // version i. With 12 versions the step is (12 + 4) / 5 = 3, which labels the indexes 0, 3, 6
    // and 9.
    for (qsizetype i = 0; i < count; ++i)
        data.labels << (i % step == 0 ? LoopHistory::label(versions.at(i).version) : QString());
    // Fixed marks keep the scale at 0 to 1 whatever the scores are. The height of a point is
    // computed from that same range, so other end marks would put the points out of step with the
    // grid.
    data.marks = QList<double> {0, 0.25, 0.5, 0.75, 1};
    data.chosenLabels = true;
    return data;
}

// Turns 0.25 into 25 before formatting it without decimals. When no text comes back the result is
// empty, so the mark goes without a label.
QString percent(double fraction)
{
    return LoopText::percent(fraction * 100, 0).value_or(QString());
}

QWidget *card(const LearningLoopPayload &reply)
{
    auto *card = new Card;
    card->setObjectName(u"learning-loop.quality"_s);
    QVBoxLayout *lines = card->content();
    lines->addWidget(LoopLines::text(LoopHistory::qualityWord(), TextStyle::headline(), &Skin::text));
    if (reply.loop.cohortId) {
        QLabel *set = LoopLines::text(LearningLoopDetail::evaluationSet(*reply.loop.cohortId, reply),
            TextStyle::weighted(TextStyle::subheadline(), QFont::Medium), &Skin::accent);
        set->setObjectName(u"learning-loop.quality-set"_s);
        lines->addWidget(set);
    }
    lines->addWidget(LoopLines::text(
        L::t(u"הגרף מציג את קבוצת ההערכה הנוכחית בלבד. ציונים מקבוצות שונות אינם ניתנים להשוואה ישירה."_s,
            u"The chart shows only the current evaluation set. Scores from different sets are not directly comparable."_s,
            u"График показывает только текущий набор оценки. Результаты разных наборов нельзя сравнивать напрямую."_s),
        TextStyle::caption(), &Skin::dim));
    const QList<LearningLoopPayload::Version> versions = current(reply);
    // Returns before the chart, its axis title and the legend, so none of them stands without
    // data.
    if (!measured(versions)) {
        QLabel *empty = LoopLines::text(
            L::t(u"הגרף יופיע אחרי המדידה הראשונה."_s, u"The chart appears after the first measurement."_s,
                u"График появится после первого измерения."_s),
            TextStyle::subheadline(), &Skin::dim);
        empty->setObjectName(u"learning-loop.quality-empty"_s);
        lines->addWidget(empty);
        return card;
    }
    auto *chart = new LoopQualityChart(versions);
    chart->setObjectName(u"learning-loop.quality-chart"_s);
    chart->setAccessibleName(LoopHistory::qualityWord());
    lines->addWidget(chart);
    QLabel *title = LoopLines::text(L::t(u"גרסת הוראות"_s, u"Instruction version"_s, u"Версия инструкций"_s),
        TextStyle::caption(), &Skin::dim);
    title->setAlignment(Qt::AlignHCenter);
    lines->addWidget(title);
    lines->addWidget(loop_quality::legend());
    return card;
}

} // namespace LoopQuality

LoopQualityChart::LoopQualityChart(QList<LearningLoopPayload::Version> versions, QWidget *parent)
    : QWidget(parent)
    , m_versions(std::move(versions))
{
    // Versions read from old to new in every language.
    setLayoutDirection(Qt::LeftToRight);
    // marks() measures with this font and paintEvent draws with it; a different font in one of
    // them would shift the labels away from their boxes.
    setFont(TextStyle::caption2());
    setFixedHeight(loop_quality::qualityHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Tint::repaint(this);
}

// Works from its arguments alone and touches no widget state, so the positions can be had without
// painting.
LoopQualityChart::Marks LoopQualityChart::marks(
    const QList<LearningLoopPayload::Version> &versions, const QSizeF &size, const QFont &font)
{
    Marks out;
    out.axis = BarChart::geometry(LoopQuality::axis(versions), size, font, &LoopQuality::percent);
    const QRectF plot = out.axis.plot;
    // Each version gets an equal slot and its point stands in the middle: a plot 300 wide with 3
    // versions has slots of 100 and points 50, 150 and 250 from its left edge. The test avoids
    // dividing by zero for an empty list.
    const double slot = versions.isEmpty() ? 0 : plot.width() / double(versions.size());
    const auto at = [&](qsizetype i, double value) {
        // Painter coordinates grow downward, so the value is taken off the bottom edge. With the
        // bottom at 180 and a height of 160, a score of 0.75 lands at 60.
        return QPointF(plot.left() + slot * (double(i) + 0.5), plot.bottom() - value * plot.height());
    };
    // A missing score adds no point but its slot stays empty, so later points don't move. The two
    // lists can therefore differ in length, and an index in them is not a version's index.
    for (qsizetype i = 0; i < versions.size(); ++i) {
        if (const std::optional<double> score = loop_quality::held(versions.at(i).score))
            out.score << at(i, *score);
        if (const std::optional<double> holdout = loop_quality::held(versions.at(i).holdoutScore))
            out.holdout << at(i, *holdout);
    }
    return out;
}

void LoopQualityChart::paintEvent(QPaintEvent *)
{
    const Marks m = marks(m_versions, size(), font());
    const Skin &skin = Skins::current();
    QPainter painter(this);
    painter.setFont(font());
    const QFontMetricsF metrics(font());
    // The grid goes first so that the line and points lie over it.
    painter.setPen(QPen(skin.line.resolve(), 1));
    for (const double y : std::as_const(m.axis.tickY))
        painter.drawLine(QPointF(m.axis.plot.left(), y), QPointF(m.axis.plot.right(), y));
    painter.setPen(skin.dim.resolve());
    for (qsizetype i = 0; i < m.axis.ticks.size(); ++i) {
        // The box ends 6 pixels before the plot and is centred on the tick's line, so
        // right-aligned percentages of any length line up beside the grid.
        const QRectF box(
            0, m.axis.tickY.at(i) - metrics.height() / 2, m.axis.plot.left() - 6, metrics.height());
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, LoopQuality::percent(m.axis.ticks.at(i)));
    }
    // Built from the same versions as the geometry, so the texts here and the boxes in
    // m.axis.labels match by index.
    const BarChart::Data axis = LoopQuality::axis(m_versions);
    for (qsizetype i = 0; i < m.axis.labels.size(); ++i) {
        if (!m.axis.labels.at(i).isEmpty())
            painter.drawText(m.axis.labels.at(i), Qt::AlignCenter, axis.labels.at(i));
    }
    // Turned on only now, after the straight grid lines, which smoothing could blur across two
    // rows of pixels.
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = skin.accent.resolve();
    // A line needs two points; a single score shows as a dot. Versions without a score are
    // bridged, since the line joins the points that exist. The holdout gets no line, only its
    // diamonds.
    if (m.score.size() > 1) {
        painter.setPen(QPen(accent, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(m.score.constData(), int(m.score.size()));
    }
    // Without this the line's pen of width 2 would outline the dots and diamonds and make them
    // larger than in the legend.
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    for (const QPointF &point : m.score)
        painter.drawEllipse(point, loop_quality::pointRadius, loop_quality::pointRadius);
    // Diamonds come last, so where a version's two scores are equal the holdout lies on top of the
    // dot.
    painter.setBrush(Ink::green().resolve());
    for (const QPointF &point : m.holdout)
        loop_quality::drawDiamond(painter, point, loop_quality::diamondRadius);
}
