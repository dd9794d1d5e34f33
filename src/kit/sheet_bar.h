#pragma once

#include <QString>

class QDialog;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The bar over a sheet's content: `leading` and `trailing` (either may be null) hug their edges
// and `title`, in the headline font, stays in the middle whatever their widths.
QWidget *sheetBar(QWidget *leading, QLabel *title, QWidget *trailing);
// The same over a plain-text title.
QWidget *sheetBar(QWidget *leading, const QString &title, QWidget *trailing);

// A flat button in the accent for a sheet's bar, named `name` for tests and screen readers.
QPushButton *sheetBarButton(const QString &name, const QString &text);

// A sheet's frame: the bar (`title` in the middle, Close at the trailing end, which rejects the
// sheet, named `closeId`) over a column that scrolls down, never sideways; the caller fills the
// column and ends it.
struct SheetFrame
{
    QPushButton *close;
    QVBoxLayout *column;
};
SheetFrame sheetFrame(QDialog *sheet, QLabel *title, const QString &closeId);
