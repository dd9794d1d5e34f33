/*
 * Decides which chat rows may rest, whether a row is near the visible area, and which remembered
 * height stands for it. A height counts only for the text size it was kept with and is dropped
 * when the width moves by more than the slack. space() answers while the row rests, guess() only
 * for a guessed height of a row that is not near.
 */
#include "chat/timeline/resting_row.h"

#include <cmath>

#include "chat/store/chat_store.h"
#include "chat/timeline/reading_hold.h"
#include "chat/store/voice_player.h"

using namespace Qt::StringLiterals;

namespace {

// Trimmed of blanks but not of line breaks.
QStringView withoutBlanks(const QString &text)
{
    QStringView view(text);
    const auto blank = [](QChar c) { return c.isSpace() && c != u'\n' && c != u'\r'; };
    while (!view.isEmpty() && blank(view.front()))
        view = view.sliced(1);
    while (!view.isEmpty() && blank(view.back()))
        view.chop(1);
    return view;
}

} // namespace

bool RestingRow::restable(const ChatRow &row, const ChatStore &store, const ReadingHold &hold)
{
    if (row.isLane())
        return !hold.pinned.contains(row.id());
    const ChatMessage &message = *row.message();
    if (message.seq <= 0)
        return false;
    if (message.role == u"assistant"_s && withoutBlanks(message.text).startsWith(u"\U0001F9ED"_s))
        return false; // a route card
    if (message.attachments && !message.attachments->isEmpty())
        return false;
    // Plain substring tests: either mark anywhere in the text, even inside a longer word, keeps
    // the row from resting.
    if (message.text.contains(u"[attachment:"_s) || message.text.contains(u"youtu"_s))
        return false;
    return !VoicePlayer::isActive(message.id(), store.scope());
}

bool RestingRow::near(double minY, double maxY, double height)
{
    // Both comparisons are strict: a row that ends exactly the margin above the top is not near.
    return maxY + margin > 0 && height > minY - margin;
}

void RestingRow::widthChanged(double width)
{
    if (m_kept && std::abs(m_kept->width - width) > widthSlack)
        m_kept.reset();
}

std::optional<double> RestingRow::space(int textSize) const
{
    if (m_resting && m_kept && m_kept->textSize == textSize)
        return m_kept->height;
    return std::nullopt;
}

std::optional<double> RestingRow::guess(int textSize) const
{
    if (!m_near && m_kept && m_kept->guessed && m_kept->textSize == textSize)
        return m_kept->height;
    return std::nullopt;
}
