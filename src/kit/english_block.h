#pragma once

class QWidget;

// Text that is always English (labels, commands, a build's notes) keeps to the left and reads left
// to right, whatever the interface's direction.
namespace EnglishBlock {

// Lays `widget` out left to right; a label is also aligned to the left.
void apply(QWidget *widget);

} // namespace EnglishBlock
