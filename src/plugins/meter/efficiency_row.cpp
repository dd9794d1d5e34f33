/*
 * Compares a meter's earlier and current figure and draws the result as a table line of title,
 * before, now and change. The numeric change is worked out once per call from the two optional
 * values; the verdict rests on it, and the change text and colour rest on both, so a missing
 * figure falls through to a faint dot in a judged row. The header repeats the row's spacing and
 * column widths, so the two layouts have to be altered together.
 */
#include "plugins/meter/efficiency_row.h"

#include <QHBoxLayout>
#include <QLabel>

#include <cmath>

#include "core/lang.h"
#include "kit/ink.h"
#include "kit/measured_label.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/written_text.h"

using namespace Qt::StringLiterals;

namespace {

// Half a percent, or half a point: a judged change below this would print as 0, so it gets no
// verdict.
constexpr double rowThreshold = 0.005;
constexpr int rowRowSpacing = 8;
constexpr int rowTitleGap = 6;

// The width is a floor, not a fixed size: a longer text asks for more room, and that row's columns
// then stop lining up with the header.
QLabel *rowColumn(const QString &text, const QFont &font, std::function<Tone()> tone, int width)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setMinimumWidth(width);
    label->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    label->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    Tint::text(label, std::move(tone));
    return label;
}

// Looks the colour up in the current skin at each call instead of holding a tone from when the row
// was built.
std::function<Tone()> rowRole(Tone Skin::*role)
{
    return [role] { return Skins::current().*role; };
}

} // namespace

std::optional<double> EfficiencyRow::change() const
{
    if (!before || !now)
        return std::nullopt;
    // Written as a negated comparison so that NaN is refused along with zero and negatives; points
    // need no divisor and may start from zero.
    if (!points && !(*before > 0))
        return std::nullopt;
    const double value = points ? *now - *before : (*now - *before) / *before;
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

// Empty means no verdict, which differs from false, a change for the worse.
std::optional<bool> EfficiencyRow::good() const
{
    const std::optional<double> value = change();
    if (!judged || !value || std::abs(*value) < rowThreshold)
        return std::nullopt;
    return lowerIsBetter ? *value < 0 : *value > 0;
}

QString EfficiencyRow::changeText() const
{
    const std::optional<double> value = change();
    const std::optional<bool> verdict = good();
    if (!value || (judged && !verdict))
        return u"\u00B7"_s;
    // Only the plus is added by hand, since the format already writes the minus: 0.15 gives
    // "+15%", -0.12 gives "-12%".
    const QString sign = *value > 0 ? u"+"_s : QString();
    const double v = *value * 100;
    if (verdict && points)
        return sign + QString::asprintf("%.0f pt", v);
    return sign + QString::asprintf("%.0f%%", v);
}

EfficiencyRow::Shade EfficiencyRow::shade() const
{
    if (const std::optional<bool> verdict = good())
        return *verdict ? Shade::Good : Shade::Bad;
    // A row that isn't judged still shows its change, in a neutral tone; faint is left for rows
    // with no change to show or one too small to judge.
    if (!judged && change())
        return Shade::Dim;
    return Shade::Faint;
}

// The widget is returned without a parent, so the caller has to take ownership.
QWidget *EfficiencyRow::view() const
{
    auto *line = new QWidget;
    line->setObjectName(u"meter.efficiency.row"_s);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins({});
    layout->setSpacing(rowRowSpacing);
    auto *name = new MeasuredLabel(title);
    name->setObjectName(u"meter.efficiency.row.title"_s);
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    name->setFont(TextStyle::subheadline());
    name->setAlignment(WrittenText::edge() | Qt::AlignVCenter);
    Tint::text(name, rowRole(&Skin::text));
    layout->addWidget(name, 1);
    layout->addSpacing(rowTitleGap);
    // The formatter is handed the optional itself, so it must cope with a missing figure.
    const QString was = text ? text(before) : QString();
    const QString is = text ? text(now) : QString();
    QLabel *beforeLabel = rowColumn(was, TextStyle::subheadline(), rowRole(&Skin::dim), beforeWidth);
    beforeLabel->setObjectName(u"meter.efficiency.row.before"_s);
    QLabel *nowLabel
        = rowColumn(is, TextStyle::semibold(TextStyle::subheadline()), rowRole(&Skin::text), nowWidth);
    nowLabel->setObjectName(u"meter.efficiency.row.now"_s);
    // The shade is fixed when the row is built, while the colour for it is picked each time the
    // function runs.
    const Shade tone = shade();
    QLabel *changeLabel = rowColumn(
        changeText(), TextStyle::semibold(TextStyle::caption()),
        [tone] {
            switch (tone) {
            case Shade::Good:
                return Ink::green();
            case Shade::Bad:
                return Ink::pink();
            case Shade::Dim:
                return Skins::current().dim;
            case Shade::Faint:
                break;
            }
            return Skins::current().faint;
        },
        changeWidth);
    changeLabel->setObjectName(u"meter.efficiency.row.change"_s);
    // Figures read left to right inside their columns also in Hebrew.
    for (QLabel *figure : {beforeLabel, nowLabel, changeLabel}) {
        figure->setLayoutDirection(Qt::LeftToRight);
        layout->addWidget(figure);
    }
    line->setAccessibleName(title + u", "_s + was + u", "_s + is + u", "_s + changeLabel->text());
    return line;
}

QWidget *EfficiencyRow::header()
{
    auto *line = new QWidget;
    line->setObjectName(u"meter.efficiency.header"_s);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins({});
    layout->setSpacing(rowRowSpacing);
    layout->addStretch(1);
    layout->addSpacing(rowTitleGap);
    const QFont font = TextStyle::semibold(TextStyle::caption2());
    layout->addWidget(
        rowColumn(L::t(u"לפני"_s, u"Before"_s, u"До"_s), font, rowRole(&Skin::dim), beforeWidth));
    layout->addWidget(
        rowColumn(L::t(u"עכשיו"_s, u"Now"_s, u"Сейчас"_s), font, rowRole(&Skin::dim), nowWidth));
    layout->addWidget(
        rowColumn(L::t(u"שינוי"_s, u"Change"_s, u"Изм."_s), font, rowRole(&Skin::dim), changeWidth));
    return line;
}
