/*
 * Builds the small labels and symbol rows of the decision system views, from a bare line up to a
 * pressable link. The widgets are made without a parent, so the caller has to place them in a
 * layout or own them. A colour comes in as a skin member, a fixed tone or a function.
 */
#include "decisions/cards/loop_lines.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>

#include "core/open_address.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/whole_button.h"
#include "kit/written_text.h"

using namespace Qt::StringLiterals;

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

QWidget *withSymbol(const QString &symbol, const QString &text, const Tone &tone)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins({});
    layout->setSpacing(6);
    const QFont font = TextStyle::weighted(TextStyle::subheadline(), QFont::Medium);
    // The symbol is as tall as one line of the font and held at the top, so it stays beside the
    // first line when the text wraps.
    layout->addWidget(
        new SymbolView(symbol, QFontMetrics(font).height(), [tone] { return tone; }), 0, Qt::AlignTop);
    layout->addWidget(inked(text, font, tone), 1);
    return row;
}

QWidget *marked(
    const QString &symbol, const QString &text, const QFont &font, int gap, std::function<Tone()> tone)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins({});
    layout->setSpacing(gap);
    // QFontInfo gives a size in pixels even for a font set in points, where QFont::pixelSize()
    // would be -1. The tone is copied here because the label below takes it over.
    layout->addWidget(new SymbolView(symbol, QFontInfo(font).pixelSize(), tone), 0, Qt::AlignVCenter);
    // Qualified because the parameter `text` hides the function of that name. No skin colour is
    // given, as the tint on the next line sets it.
    QLabel *label = LoopLines::text(text, font, nullptr);
    Tint::text(label, std::move(tone));
    layout->addWidget(label, 1);
    row->setAccessibleName(text);
    return row;
}

QWidget *outwardLink(const QString &name, const QString &text, const QUrl &target)
{
    auto *button = new WholeButton;
    button->setObjectName(name);
    button->setAccessibleName(text);
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins({});
    row->setSpacing(4);
    auto *icon = new SymbolView(u"arrow.up.right.square"_s, QFontMetrics(TextStyle::caption()).height(),
        [] { return Skins::current().accent; });
    // The icon and the label let the mouse through, so that a press on either lands on the button.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon);
    QLabel *label = LoopLines::text(text, TextStyle::caption(), &Skin::accent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setWordWrap(false);
    row->addWidget(label);
    row->addStretch(1);
    // The address is captured by value: the caller's QUrl may be gone by the time of the press.
    QObject::connect(button, &QAbstractButton::clicked, button, [target] { openAddress(target); });
    return button;
}

} // namespace LoopLines
