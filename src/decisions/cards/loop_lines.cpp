#include "decisions/cards/loop_lines.h"

#include <QLabel>

#include "kit/tint.h"
#include "kit/written_text.h"

namespace LoopLines {

QLabel *text(const QString &text, const QFont &font, Tone Skin::*tone)
{
    return WrittenText::label(text, font, tone);
}

QLabel *inked(const QString &text, const QFont &font, const Tone &tone)
{
    QLabel *label = WrittenText::label(text, font);
    Tint::text(label, tone);
    return label;
}

} // namespace LoopLines
