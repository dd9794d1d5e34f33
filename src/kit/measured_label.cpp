#include "kit/measured_label.h"

#include <QEvent>
#include <QPaintEvent>

#include "kit/measure_cut.h"

namespace {

// Widths a window being dragged wider passes through: beyond this many the oldest are of no use.
constexpr qsizetype keptWidths = 16;

} // namespace

MeasuredLabel::MeasuredLabel(QWidget *parent)
    : QLabel(parent)
{ }

MeasuredLabel::MeasuredLabel(const QString &text, QWidget *parent)
    : QLabel(parent)
{
    setShownText(text);
}

void MeasuredLabel::setShownText(const QString &text, qsizetype most)
{
    m_cut = MeasureCut::head(text, most);
    setText(m_cut);
}

void MeasuredLabel::keepShown() const
{
    const QString shown = text();
    // What was cut here shows as it is, however long its ellipsis and closed isolates made it.
    if (shown.size() <= shownMost || shown.constData() == m_cut.constData())
        return;
    m_cut = MeasureCut::head(shown, shownMost);
    const_cast<MeasuredLabel *>(this)->setText(m_cut);
}

bool MeasuredLabel::sameWrapping() const
{
    const QString shown = text();
    // The same shared text is the common case: no need to compare megabytes.
    const bool sameText = shown.constData() == m_wrapping.text.constData() || shown == m_wrapping.text;
    return sameText && margin() == m_wrapping.margin && indent() == m_wrapping.indent
        && wordWrap() == m_wrapping.wordWrap && textFormat() == m_wrapping.format
        && alignment() == m_wrapping.alignment && textInteractionFlags() == m_wrapping.interaction;
}

bool MeasuredLabel::forgetIfChanged() const
{
    if (!sameWrapping()) {
        m_heights.clear();
        m_hint = {};
        m_minimumHint = {};
        m_wrapping
            = {text(), margin(), indent(), wordWrap(), textFormat(), alignment(), textInteractionFlags()};
        return true;
    }
    // An equal text set anew is kept by its new pointer, so it is not compared whole again.
    m_wrapping.text = text();
    return false;
}

int MeasuredLabel::heightForWidth(int width) const
{
    keepShown();
    // A picture or an empty text costs nothing to measure.
    if (text().isEmpty())
        return QLabel::heightForWidth(width);
    forgetIfChanged();
    if (const auto found = m_heights.constFind(width); found != m_heights.cend())
        return *found;
    if (m_heights.size() >= keptWidths)
        m_heights.clear();
    const int height = QLabel::heightForWidth(width);
    m_heights.insert(width, height);
    return height;
}

QSize MeasuredLabel::sizeHint() const
{
    keepShown();
    if (text().isEmpty())
        return QLabel::sizeHint();
    forgetIfChanged();
    if (!m_hint.isValid())
        m_hint = QLabel::sizeHint();
    return m_hint;
}

QSize MeasuredLabel::minimumSizeHint() const
{
    keepShown();
    if (text().isEmpty())
        return QLabel::minimumSizeHint();
    forgetIfChanged();
    if (!m_minimumHint.isValid())
        m_minimumHint = QLabel::minimumSizeHint();
    return m_minimumHint;
}

void MeasuredLabel::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ContentsRectChange:
    case QEvent::LayoutDirectionChange:
        m_heights.clear();
        m_hint = {};
        m_minimumHint = {};
        break;
    default:
        break;
    }
    QLabel::changeEvent(event);
}

void MeasuredLabel::paintEvent(QPaintEvent *event)
{
    keepShown();
    QLabel::paintEvent(event);
}
