/*
 * Hands L::t the Hebrew, English and Russian forms of each word per call.
 */
#include "core/common_words.h"

#include "core/lang.h"

using namespace Qt::StringLiterals;

namespace CommonWords {

QString close()
{
    return L::t(u"סגור"_s, u"Close"_s, u"Закрыть"_s);
}

QString cancel()
{
    return L::t(u"ביטול"_s, u"Cancel"_s, u"Отмена"_s);
}

} // namespace CommonWords
