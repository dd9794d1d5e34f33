#include "core/plugin_text.h"

#include "core/numbers.h"

using namespace Qt::StringLiterals;

QString PluginText::tokens(std::optional<qint64> count)
{
    if (!count)
        return u"0"_s;
    const qint64 n = *count;
    if (n < 1000)
        return QString::number(n);
    const double value = double(n);
    if (n < 1000000)
        return Numbers::format("%.0fK", value / 1e3);
    if (n < 1000000000)
        return Numbers::format("%.1fM", value / 1e6);
    return Numbers::format("%.2fB", value / 1e9);
}
