#include "kit/loop_metric.h"

#include <QEvent>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int metricLineGap = 4;

QLabel *metricLine(const QString &text, const QString &name, const QFont &font)
{
    auto *line = new QLabel(text);
    line->setObjectName(name);
    line->setTextFormat(Qt::PlainText);
    line->setFont(font);
    // No line limit of its own: a long caption or value wraps rather than being cut.
    line->setWordWrap(true);
    return line;
}

} // namespace

LoopMetric::LoopMetric(const QString &value, const QString &label, const Tone &tone, QWidget *parent)
    : QWidget(parent)
    , m_value(metricLine(value, u"loop-metric.value"_s, TextStyle::semibold(TextStyle::title3())))
    , m_label(metricLine(label, u"loop-metric.label"_s, TextStyle::caption()))
{
    setAccessibleName(value + u", "_s + label);
    Tint::text(m_value, tone);
    Tint::text(m_label, &Skin::dim);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->setSpacing(metricLineGap);
    layout->addWidget(m_value);
    layout->addWidget(m_label);
    // A taller grid row gives its room below the caption: the two lines stay 4 apart.
    layout->addStretch();
    alignLines();
}

void LoopMetric::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        alignLines();
}

void LoopMetric::alignLines()
{
    // A wrapping label lays its text out as a document, whose leading edge follows the text's
    // own direction: "1,204" would sit on the left of a Hebrew tile. The tile's edge decides.
    const Qt::Alignment leading
        = QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading) | Qt::AlignAbsolute;
    for (QLabel *line : {m_value, m_label})
        line->setAlignment(leading | Qt::AlignTop);
}

Tone LoopMetric::toneOf(RuxPerf::Shade shade)
{
    switch (shade) {
    case RuxPerf::Shade::Green:
        return Ink::green();
    case RuxPerf::Shade::Amber:
        return Ink::amber();
    case RuxPerf::Shade::Dim:
        break;
    }
    return Skins::current().dim;
}
