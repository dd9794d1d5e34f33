#include <gtest/gtest.h>

#include "chat/timeline/remote_image_look.h"
#include "kit/text_style.h"
#include "support/printers.h"
#include "support/thread_clock.h"

using namespace Qt::StringLiterals;

namespace word_lines_cut_test {

namespace {

QString wordsOf(qsizetype length)
{
    static const QString words = u"the agent checked the ledger row and found nothing amiss "_s;
    QString text;
    text.reserve(length + words.size());
    while (text.size() < length)
        text += words;
    return text;
}

// A quoted message of megabytes once had its whole text shaped to show the three lines of its
// quote: the chat froze for as long as the text was long. Only what the lines hold is laid out
// now, and the lines are those of the text's beginning.
TEST(WordLinesOfALongText, ShapeOnlyWhatTheLinesShow)
{
    const QFont font = TextStyle::caption();
    const QString whole = wordsOf(1024 * 1024);
    const ThreadClock clock;
    const QStringList lines = RemoteImageLook::wordLines(font, whole, 300, 3);
    const qint64 spent = clock.elapsed();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << lines.last().toStdString();
    const QStringList fromItsBeginning = RemoteImageLook::wordLines(font, whole.left(2000), 300, 3);
    EXPECT_EQ(lines.mid(0, 2), fromItsBeginning.mid(0, 2));
    EXPECT_LT(spent, 50) << "ms of the thread's time for three lines of a megabyte";
}

} // namespace

} // namespace word_lines_cut_test
