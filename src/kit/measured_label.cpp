#include "kit/measured_label.h"

#include <QEvent>

namespace {

// Widths a window being dragged wider passes through: beyond this many the oldest are of no use.
constexpr qsizetype keptWidths = 16;

} // namespace

MeasuredLabel::MeasuredLabel(QWidget *parent)
    : QLabel(parent)
{ }

MeasuredLabel::MeasuredLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{ }

bool MeasuredLabel::sameWrapping() const
{
    const QString shown = text();
    // The same shared text is the common case: no need to compare megabytes.
    const bool sameText = shown.constData() == m_wrapping.text.constData() || shown == m_wrapping.text;
    return sameText && margin() == m_wrapping.margin && indent() == m_wrapping.indent
        && wordWrap() == m_wrapping.wordWrap && textFormat() == m_wrapping.format
        && alignment() == m_wrapping.alignment && textInteractionFlags() == m_wrapping.interaction;
}

int MeasuredLabel::heightForWidth(int width) const
{
    // A picture or an empty text costs nothing to measure.
    if (text().isEmpty())
        return QLabel::heightForWidth(width);
    if (!sameWrapping()) {
        m_heights.clear();
        m_wrapping
            = {text(), margin(), indent(), wordWrap(), textFormat(), alignment(), textInteractionFlags()};
    } else {
        // An equal text set anew is kept by its new pointer, so it is not compared whole again.
        m_wrapping.text = text();
    }
    if (const auto found = m_heights.constFind(width); found != m_heights.cend())
        return *found;
    if (m_heights.size() >= keptWidths)
        m_heights.clear();
    const int height = QLabel::heightForWidth(width);
    m_heights.insert(width, height);
    return height;
}

void MeasuredLabel::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ContentsRectChange:
    case QEvent::LayoutDirectionChange:
        m_heights.clear();
        break;
    default:
        break;
    }
    QLabel::changeEvent(event);
}
