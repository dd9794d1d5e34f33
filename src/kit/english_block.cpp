/*
 * Turns a widget left to right and pins a label's text to the physical left, keeping its vertical
 * alignment.
 */
#include "kit/english_block.h"

#include <QLabel>

namespace EnglishBlock {

void apply(QWidget *widget)
{
    widget->setLayoutDirection(Qt::LeftToRight);
    if (auto *label = qobject_cast<QLabel *>(widget))
        label->setAlignment(
            Qt::AlignAbsolute | Qt::AlignLeft | (label->alignment() & Qt::AlignVertical_Mask));
}

} // namespace EnglishBlock
