#pragma once

#include <QString>

// Interface language and text selection: L::t(he, en) picks Hebrew or English, and Russian
// from the table keyed by the English text.
namespace L {

enum class Language { He, En, Ru };

Language current();
void setCurrent(Language language);

QString t(const QString &he, const QString &en);
QString t(const QString &he, const QString &en, const QString &ru);

} // namespace L

namespace Ru {
// The Russian text for an English one, or empty when the table has none.
QString word(const QString &english);
} // namespace Ru
