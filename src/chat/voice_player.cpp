/*
 * Derives a recording's file name from its address through string views, copying just the piece it
 * returns.
 */
#include "chat/voice_player.h"

#include <QStringList>

QString VoicePlayer::recordingName(const QString &address)
{
    QStringView path(address);
    // Cut before the split, so a slash inside a query is no separator.
    if (const qsizetype query = path.indexOf(u'?'); query >= 0)
        path = path.first(query);
    if (const qsizetype fragment = path.indexOf(u'#'); fragment >= 0)
        path = path.first(fragment);
    // An address of a folder names no recording.
    if (path.endsWith(u'/'))
        return {};
    const auto pieces = path.split(u'/', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : pieces.last().toString();
}
