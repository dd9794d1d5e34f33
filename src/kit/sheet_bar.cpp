/*
 * Builds the pieces of a sheet from plain Qt layouts. sheetFrame makes the Close button, passes it
 * with the title to sheetBar and puts a scroll area underneath, while the text overload of
 * sheetBar wraps its string in a label first. Bars and buttons are created without a parent, so
 * the layout that takes them in settles their ownership.
 */
#include "kit/sheet_bar.h"

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include "core/common_words.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"

QWidget *sheetBar(QWidget *leading, QLabel *title, QWidget *trailing)
{
    auto *bar = new QWidget;
    auto *grid = new QGridLayout(bar);
    grid->setContentsMargins(12, 10, 12, 10);
    // Equal stretch on both outer columns keeps the title centred, even when one of them holds no
    // widget.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    if (leading)
        grid->addWidget(leading, 0, 0, Qt::AlignLeading | Qt::AlignVCenter);
    title->setFont(TextStyle::headline());
    title->setAlignment(Qt::AlignCenter);
    grid->addWidget(title, 0, 1, Qt::AlignCenter);
    if (trailing)
        grid->addWidget(trailing, 0, 2, Qt::AlignTrailing | Qt::AlignVCenter);
    return bar;
}

QWidget *sheetBar(QWidget *leading, const QString &title, QWidget *trailing)
{
    auto *heading = new QLabel(title);
    // Without this QLabel would guess the format, and a title such as <b>x</b> would lose its
    // tags.
    heading->setTextFormat(Qt::PlainText);
    return sheetBar(leading, heading, trailing);
}

QPushButton *sheetBarButton(const QString &name, const QString &text)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setAccessibleName(text);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    Tint::text(button, &Skin::accent);
    return button;
}

SheetFrame sheetFrame(QDialog *sheet, QLabel *title, const QString &closeId)
{
    auto *frame = new QVBoxLayout(sheet);
    frame->setContentsMargins({});
    frame->setSpacing(0);
    QPushButton *close = sheetBarButton(closeId, CommonWords::close());
    QObject::connect(close, &QPushButton::clicked, sheet, &QDialog::reject);
    frame->addWidget(sheetBar(nullptr, title, close));
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so its texts wrap there instead of running off
    // sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);
    scroll->setWidget(content);
    frame->addWidget(scroll, 1);
    return {close, column};
}
