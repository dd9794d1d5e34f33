#include "bidi.h"

#include <algorithm>

namespace Bidi {

Letter letter(char16_t unit)
{
    if ((unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z'))
        return Letter::LeftToRight;
    if ((unit >= 0x00C0 && unit <= 0x024F) || (unit >= 0x0370 && unit <= 0x04FF))
        return Letter::LeftToRight;
    if ((unit >= 0x0590 && unit <= 0x08FF) || (unit >= 0xFB1D && unit <= 0xFDFF)
        || (unit >= 0xFE70 && unit <= 0xFEFF))
        return Letter::RightToLeft;
    // Every class lies in the basic plane, so a surrogate (half of a character beyond it) is
    // neutral like the character it belongs to.
    return Letter::Neutral;
}

std::optional<bool> lean(QStringView text)
{
    qsizetype ltr = 0;
    qsizetype rtl = 0;
    for (const QChar unit : text) {
        switch (letter(unit.unicode())) {
        case Letter::LeftToRight:
            ++ltr;
            break;
        case Letter::RightToLeft:
            if (ltr == 0)
                return true;
            ++rtl;
            break;
        case Letter::Neutral:
            break;
        }
    }
    if (ltr == 0 && rtl == 0)
        return std::nullopt;
    return ltr < rtl;
}

QChar mark(bool rightToLeft)
{
    return QChar(rightToLeft ? rightToLeftMark : leftToRightMark);
}

QString isolated(const QString &text)
{
    return isolated(text, lean(text).value_or(false));
}

QString isolated(const QString &text, bool rightToLeft)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QChar(rightToLeft ? rightToLeftIsolate : leftToRightIsolate);
    out += text;
    out += QChar(popIsolate);
    return out;
}

QString isolatedByHebrew(const QString &text)
{
    // The block lies in the basic plane, so no half of a surrogate pair falls inside it.
    const bool hebrew = std::any_of(text.cbegin(), text.cend(),
        [](QChar unit) { return unit.unicode() >= 0x0590 && unit.unicode() <= 0x05FF; });
    return isolated(text, hebrew);
}

QString isolatedWithMark(const QString &text, bool rightToLeft)
{
    if (text.isEmpty())
        return isolated(text, rightToLeft);
    return isolated(mark(rightToLeft) + text, rightToLeft);
}

Qt::LayoutDirection direction(QStringView text)
{
    return lean(text).value_or(false) ? Qt::RightToLeft : Qt::LeftToRight;
}

} // namespace Bidi
