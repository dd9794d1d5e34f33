/*
 * Each style starts from the application's font at the moment of the call and changes only its
 * pixel size and weight, so a font kept by a widget does not follow a later change of the
 * application's font.
 */
#include "text_style.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace TextStyle {

QFont system(int pixels, QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

QFont weighted(QFont font, QFont::Weight weight)
{
    font.setWeight(weight);
    return font;
}

QFont semibold(QFont font)
{
    return weighted(font, QFont::DemiBold);
}

QFont monospaced(QFont font)
{
    // Asked of the font database once, at the first call, and kept for the rest of the run, so
    // later calls cost no lookup.
    static const QString family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    font.setFamily(family);
    font.setStyleHint(QFont::Monospace);
    return font;
}

QFont caption2()
{
    return system(11);
}

QFont caption()
{
    return system(12);
}

QFont footnote()
{
    return system(13);
}

QFont subheadline()
{
    return system(14);
}

QFont callout()
{
    return system(15);
}

QFont body()
{
    return system(15);
}

QFont headline()
{
    return system(15, QFont::DemiBold);
}

QFont title3()
{
    return system(18);
}

QFont title2()
{
    return system(20);
}

QFont largeTitle()
{
    return system(28);
}

} // namespace TextStyle
