#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// The bar over a sheet's content: `leading` and `trailing` (either may be null) hug their edges
// and `title`, in the headline font, stays in the middle whatever their widths.
QWidget *sheetBar(QWidget *leading, QLabel *title, QWidget *trailing);
// The same over a plain-text title.
QWidget *sheetBar(QWidget *leading, const QString &title, QWidget *trailing);

// A flat button in the accent for a sheet's bar, named `name` for tests and screen readers.
QPushButton *sheetBarButton(const QString &name, const QString &text);
