#include "word.h"

#include "core/lang.h"

using namespace Qt::StringLiterals;

namespace Word {

QString of(const QString &word)
{
    const QString language = L::code();
    if (language == "en"_L1)
        return word;
    const QHash<QString, Row> &rows = table();
    const auto found = rows.constFind(word.toLower());
    if (found == rows.constEnd())
        return word;
    return language == "he"_L1 ? found->he : found->ru;
}

} // namespace Word
