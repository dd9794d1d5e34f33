#include "connect/accounts/account_parts.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/lang.h"
#include "kit/centred_column.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_button.h"

namespace AccountParts {

bool hebrew()
{
    return L::current() == L::Language::He;
}

ToneButton *button(const QString &id, const QString &text, bool prominent, std::function<Tone()> tone,
    const QFont &font, int height, int pad, const QString &symbol)
{
    ToneButton::Look look;
    look.symbol = symbol;
    look.prominent = prominent;
    look.tone = std::move(tone);
    look.font = font;
    look.height = height;
    look.pad = pad;
    auto *made = new ToneButton(look);
    if (!id.isEmpty())
        made->setObjectName(id);
    made->setText(text);
    made->setAccessibleName(text);
    return made;
}

SheetFrame sheetFrame(QDialog *sheet, const QString &heading, const QString &closeText,
    const QString &closeId, QSize size, int padding, int spacing)
{
    sheet->setWindowTitle(heading);
    sheet->setLayoutDirection(hebrew() ? Qt::RightToLeft : Qt::LeftToRight);
    sheet->resize(size);
    Tint::repaint(sheet);
    Tint::text(sheet, &Skin::text);

    auto *frame = new QVBoxLayout(sheet);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(16, 10, 16, 0);
    auto *close = new QPushButton(closeText, sheet);
    close->setObjectName(closeId);
    close->setAccessibleName(closeText);
    close->setFlat(true);
    close->setAutoDefault(false);
    close->setCursor(Qt::PointingHandCursor);
    close->setFont(TextStyle::weighted(TextStyle::body(), QFont::DemiBold));
    Tint::text(close, &Skin::accent);
    bar->addStretch(1);
    bar->addWidget(close);
    frame->addLayout(bar);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);
    frame->addWidget(verticalScroller(content), 1);
    return {close, content, column};
}

} // namespace AccountParts
