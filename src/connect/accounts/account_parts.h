#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

#include "kit/skins.h"

class QDialog;
class QFont;
class QLabel;
class QPushButton;
class QVBoxLayout;
class ToneButton;

// What the outside-account pages and their sign-in sheets share.
namespace AccountParts {

bool hebrew();

// A slot's button: `id` (may be empty) names it for tests; its text is its accessible name.
ToneButton *button(const QString &id, const QString &text, bool prominent, std::function<Tone()> tone,
    const QFont &font, int height, int pad = 12, const QString &symbol = {});

// A sign-in sheet's frame: sized, in the interface direction, on the skin, with Close at the
// trailing end of its bar and a scrolling column under it.
struct SheetFrame
{
    QPushButton *close;
    QWidget *content;
    QVBoxLayout *column;
};
SheetFrame sheetFrame(QDialog *sheet, const QString &heading, const QString &closeText,
    const QString &closeId, QSize size, int padding, int spacing);

} // namespace AccountParts
