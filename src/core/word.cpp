#include "word.h"

#include "core/lang.h"

using namespace Qt::StringLiterals;

namespace Word {

QString of(const QString &word)
{
    const QHash<QString, Row> &rows = table();
    const auto found = rows.constFind(word.toLower());
    if (found == rows.constEnd()) {
        // A word the table lacks still reads as words ("on_hold" as "on hold"), never as a code.
        QString shown = word;
        return shown.replace(u'_', u' ');
    }
    const QString language = L::code();
    if (language == "en"_L1) {
        // The service joins the words of a few states with "_" ("on_track"); the reader gets
        // them apart, in the case they came in.
        QString english = word;
        return english.replace(u'_', u' ');
    }
    return language == "he"_L1 ? found->he : found->ru;
}

} // namespace Word
