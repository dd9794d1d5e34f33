#include <QFontMetricsF>

#include <algorithm>

#include <gtest/gtest.h>

#include "kit/text_style.h"
#include "chat/timeline/remote_image_look.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace word_lines_test_file {

namespace {

const QChar ellipsis(0x2026);

struct LinesCase
{
    const char *name;
    QString text;
    // The box, in widths of the text's first word (so the rows hold whatever the font).
    double words;
    int lines;
    // Every line ends on a whole word; the lines together are the text.
    bool whole;
};

class WordLines : public testing::TestWithParam<LinesCase>
{
};

// A status line broken inside a word ("Saved on devic") told the user less than it said.
TEST_P(WordLines, BreakBetweenWordsOrEndInAnEllipsis)
{
    const LinesCase &row = GetParam();
    const QFont font = TextStyle::caption();
    const QFontMetricsF metrics(font);
    const int width = int(metrics.horizontalAdvance(row.text.section(u' ', 0, 0)) * row.words);
    const QStringList lines = RemoteImageLook::wordLines(font, row.text, width, row.lines);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_LE(lines.size(), row.lines);
    for (const QString &line : lines) {
        EXPECT_LE(metrics.horizontalAdvance(line), width + 0.5) << line.toStdString();
        // A line that is not all of its words says so.
        if (!line.endsWith(ellipsis)) {
            for (const QString &word : line.split(u' ', Qt::SkipEmptyParts))
                EXPECT_TRUE(row.text.split(u' ').contains(word)) << word.toStdString();
        }
    }
    if (row.whole)
        EXPECT_EQ(lines.join(u' '), row.text);
    else
        EXPECT_TRUE(std::any_of(lines.cbegin(), lines.cend(), [](const QString &line) {
            return line.endsWith(ellipsis);
        })) << lines.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, WordLines,
    testing::Values(LinesCase {"fits", u"Sending… Saved on device"_s, 40, 4, true},
        LinesCase {"wraps", u"Sending… Saved on device"_s, 1.6, 4, true},
        LinesCase {"hebrew", u"שולח… נשמר במכשיר"_s, 1.2, 4, true},
        LinesCase {"too many lines",
            u"The server is not answering. Saved on device, sending again by itself."_s, 1.5, 2, false},
        LinesCase {"one long word", u"Unbreakablewordthatrunsfarpastitsbox and more"_s, 0.5, 3, false}),
    [](const auto &row) {
        std::string name = row.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(WordLinesEdges, NothingForAnEmptyTextOrNoLines)
{
    EXPECT_TRUE(RemoteImageLook::wordLines(TextStyle::caption(), QString(), 100, 4).isEmpty());
    EXPECT_TRUE(RemoteImageLook::wordLines(TextStyle::caption(), u"Sending"_s, 100, 0).isEmpty());
}

// Drawn in a box of its full width, a text stays on one line.
TEST(WordLinesEdges, AFullWidthBoxHoldsTheTextOnOneLine)
{
    const QFont font = TextStyle::caption();
    for (const QString &text : {u"Sending… Saved on device"_s, u"Saved on device, waiting to send"_s,
             u"Отправка… Сохранено на устройстве"_s}) {
        const QStringList lines
            = RemoteImageLook::wordLines(font, text, RemoteImageLook::fullAdvance(font, text), 4);
        EXPECT_EQ(lines, QStringList {text});
    }
}

} // namespace

} // namespace word_lines_test_file
