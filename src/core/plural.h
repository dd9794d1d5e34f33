#pragma once

#include <QString>

#include "core/lang.h"

// Count texts: the form of a noun that goes with a number, by each language's plural rules (ICU's
// data, so Russian 21 takes the singular and 22 the "few" form).
namespace Plural {

// The plural categories a language may use for a whole number.
enum class Category { One, Two, Few, Many, Other };

// The category of `n` in `language`: English one / other, Hebrew one / two / other, Russian
// one / few / many.
Category of(qint64 n, L::Language language);

// A language's forms of one count text, each a pattern in which %1 stands for the number. A form
// left empty falls back to `other`; an empty `other` falls back to `few`, then to `many`.
struct Forms
{
    QString one = {};
    QString other = {};
    QString few = {};
    QString many = {};
    QString two = {};

    // The form for `category` after the fallbacks.
    const QString &pick(Category category) const;
};

// The count text of `n` in the interface language, with the number written by QString::number.
QString text(qint64 n, const Forms &he, const Forms &en, const Forms &ru);
// The same with the number already written (grouped, isolated, compact): `n` picks the form,
// `shown` stands for %1.
QString text(qint64 n, const QString &shown, const Forms &he, const Forms &en, const Forms &ru);

// The category of `n` written with `fractionDigits` digits after the point: "1" is one, "1.0"
// and "1.5" are not in English, while Russian's "1,5" takes the "other" form.
Category ofDecimal(double n, int fractionDigits, L::Language language);
// The count text of a figure that may have a fraction, written as `shown` with `fractionDigits`
// digits after the point; the form follows the number as shown.
QString decimalText(
    double n, int fractionDigits, const QString &shown, const Forms &he, const Forms &en, const Forms &ru);

} // namespace Plural
