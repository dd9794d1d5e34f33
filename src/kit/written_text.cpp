/*
 * Builds wrapping plain-text labels whose alignment follows the interface language, not the
 * widget's layout direction.
 */
#include "kit/written_text.h"

#include "core/lang.h"
#include "kit/measured_label.h"
#include "kit/tint.h"

namespace WrittenText {

Qt::Alignment edge()
{
    // AlignAbsolute stops Qt from swapping left and right in a right-to-left layout.
    return Qt::AlignAbsolute | (L::current() == L::Language::He ? Qt::AlignRight : Qt::AlignLeft);
}

QLabel *label(const QString &text, const QFont &font, Tone Skin::*tone, QWidget *parent)
{
    auto *label = new MeasuredLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    label->setAlignment(edge() | Qt::AlignVCenter);
    if (tone)
        Tint::text(label, tone);
    return label;
}

} // namespace WrittenText
