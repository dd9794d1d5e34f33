/*
 * Checks how ProjectTask::parse turns the text of one task line, from its box onwards, into a
 * title, a detail, a video id and an image. A table pins chosen lines: each row's Expected goes
 * through made() to become a full ProjectTask, which is compared with the parsed one. A random
 * test then glues fragments of links, images and bold marks together and requires the same title,
 * detail and image as oracle(), which works with regular expressions. Video ids are checked by the
 * table only, since the oracle yields none.
 */
#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "core/project_markdown.h"
#include "core/project_task.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

// Stands outside the unnamed namespace because GoogleTest looks for it in the namespace of
// ProjectTask. A missing video or image prints as a dash, which keeps it apart from an empty one.
void PrintTo(const ProjectTask &task, std::ostream *out)
{
    *out << task.ordinal << (task.marked ? " [x] " : " [ ] ") << "title \"" << task.title.toStdString()
         << "\" detail \"" << task.detail.toStdString() << "\" video \""
         << task.videoId.value_or(u"-"_s).toStdString() << "\" image \""
         << (task.imageUrl ? task.imageUrl->toString().toStdString() : std::string("-")) << '"';
}

namespace {

// Everything after the title has a default, so a row names only what it needs. The values go by
// position, which is why a marked task without extras is written with three empty braces before
// its true.
struct Expected
{
    QString title;
    QString detail = {};
    std::optional<QString> video = {};
    std::optional<QString> image = {};
    bool marked = false;
};

struct TaskCase
{
    const char *name;
    QString raw;
    // No value means that the line is not a task. That differs from a task with an empty title,
    // which "[ ] " gives.
    std::optional<Expected> expected;
};

using rows::PrintTo; // a failing row prints as its name

// Builds the full value a row stands for and passes "not a task" through, so that both outcomes
// meet in one comparison.
std::optional<ProjectTask> made(int ordinal, const std::optional<Expected> &expected)
{
    if (!expected)
        return std::nullopt;
    ProjectTask task;
    task.ordinal = ordinal;
    task.title = expected->title;
    task.detail = expected->detail;
    task.videoId = expected->video;
    // The optional must be filled before it is read; without an image the task keeps its empty
    // one.
    if (expected->image)
        task.imageUrl = QUrl(*expected->image);
    task.marked = expected->marked;
    return task;
}

class TaskLine : public testing::TestWithParam<TaskCase>
{
};

TEST_P(TaskLine, GivesTheTaskOrNone)
{
    // The ordinal 3 is passed in and expected back, which shows that parse stores the number it is
    // given and does not count by itself.
    EXPECT_EQ(ProjectTask::parse(3, GetParam().raw), made(3, GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Rows, TaskLine,
    testing::Values(TaskCase {"emptyBoxAlone", u"[ ]"_s, std::nullopt},
        TaskCase {"emptyBoxThenAWord", u"[ ]word"_s, std::nullopt},
        TaskCase {"asteriskInTheBox", u"[*] a"_s, std::nullopt},
        TaskCase {"otherLetterInTheBox", u"[y] a"_s, std::nullopt},
        TaskCase {"noBox", u"Plank"_s, std::nullopt},
        TaskCase {"tabAfterTheBox", u"[ ]\tPlank"_s, std::nullopt}, TaskCase {"empty", u""_s, std::nullopt},
        TaskCase {"emptyBoxAndItsSpace", u"[ ] "_s, Expected {u""_s}},
        TaskCase {"capitalX", u"[X] Plank"_s, Expected {u"Plank"_s, {}, {}, {}, true}},
        TaskCase {"smallX", u"[x] Plank"_s, Expected {u"Plank"_s, {}, {}, {}, true}},
        TaskCase {"restTrimmedOfTabsAndSpaces", u"[ ] \t\u00A0Plank\t "_s, Expected {u"Plank"_s}},
        TaskCase {"boldTitleAndDetail", u"[ ] **Squats**: 20 reps"_s, Expected {u"Squats"_s, u"20 reps"_s}},
        TaskCase {"boldTitleKeepsItsBlanks", u"[ ] ** Squats ** — 20"_s, Expected {u" Squats "_s, u"20"_s}},
        TaskCase {"unclosedBold", u"[ ] **Open title"_s, Expected {u"**Open title"_s}},
        TaskCase {"fourAsterisks", u"[ ] ****"_s, Expected {u""_s}},
        TaskCase {
            "detailTrimmedOfTheSixCharacters", u"[ ] **A** ·-–—: b :—–-· "_s, Expected {u"A"_s, u"b"_s}},
        TaskCase {"bareVideoLinkGoesWithItsRun", u"[ ] Jog https://youtu.be/abcdefghijk."_s,
            Expected {u"Jog"_s, {}, u"abcdefghijk"_s}},
        TaskCase {"bareRunTakesClosingPunctuation", u"[ ] Jog (https://youtu.be/abcdefghijk) now"_s,
            Expected {u"Jog ( now"_s, {}, u"abcdefghijk"_s}},
        TaskCase {"markdownVideoLinkGoesWithItsText",
            u"[ ] Squat [watch](https://youtube.com/shorts/abcdefghijk) slowly"_s,
            Expected {u"Squat  slowly"_s, {}, u"abcdefghijk"_s}},
        TaskCase {"linkToAnotherSiteStays", u"[ ] Read [guide](https://a.example/guide) first"_s,
            Expected {u"Read [guide](https://a.example/guide) first"_s}},
        TaskCase {"bareLinkToAnotherSiteStays", u"[ ] See https://a.example/x"_s,
            Expected {u"See https://a.example/x"_s}},
        TaskCase {"watchLinkWhoseFirstKeyIsNotV",
            u"[ ] Run https://www.youtube.com/watch?feature=share&v=abcdefghijk"_s, Expected {u"Run"_s}},
        TaskCase {"watchLink", u"[ ] Run https://m.youtube.com/watch?v=abc_-FGHIJK&t=3"_s,
            Expected {u"Run"_s, {}, u"abc_-FGHIJK"_s}},
        TaskCase {"embedLink", u"[ ] Row https://www.youtube.com/embed/abcdefghijk?start=5"_s,
            Expected {u"Row"_s, {}, u"abcdefghijk"_s}},
        TaskCase {"longerIdIsCut", u"[ ] Jog https://youtu.be/abcdefghijklmno"_s,
            Expected {u"Jog"_s, {}, u"abcdefghijk"_s}},
        TaskCase {"shortIdIsNoVideo", u"[ ] Jog https://youtu.be/abc"_s, Expected {u"Jog"_s}},
        TaskCase {"domainDotIsOnlyADot", u"[ ] Jog youtubeXcom/shorts/abcdefghijk"_s,
            Expected {u"Jog youtubeXcom/shorts/abcdefghijk"_s}},
        TaskCase {"linkWithoutSchemeGivesItsIdAndStays", u"[ ] www.youtube.com/watch?v=abcdefghijk"_s,
            Expected {u"www.youtube.com/watch?v=abcdefghijk"_s, {}, u"abcdefghijk"_s}},
        TaskCase {"videoInTheDetail", u"[ ] **Plank**: hold [demo](http://youtu.be/abcdefghijk)"_s,
            Expected {u"Plank"_s, u"hold"_s, u"abcdefghijk"_s}},
        TaskCase {"videoInsideTheBoldTitleTakesItsClosingMarks",
            u"[ ] **Burpees https://youtu.be/abcdefghijk** fast"_s,
            Expected {u"**Burpees  fast"_s, {}, u"abcdefghijk"_s}},
        TaskCase {"httpsImage", u"[ ] Plank ![p](https://i.example/p.jpg)"_s,
            Expected {u"Plank"_s, {}, {}, u"https://i.example/p.jpg"_s}},
        TaskCase {"httpImageIsRemovedButGivesNone", u"[ ] Plank ![p](http://i.example/p.jpg)"_s,
            Expected {u"Plank"_s}},
        TaskCase {"firstHttpsImageOfMany",
            u"[ ] A ![1](http://i.example/1.png) ![2](https://i.example/2.png) ![3](https://i.example/3.png)"_s,
            Expected {u"A"_s, {}, {}, u"https://i.example/2.png"_s}},
        TaskCase {
            "imageTargetWithABlankIsNoImage", u"[ ] A ![a](https://i.example/a b.png)"_s, Expected {u"A"_s}},
        TaskCase {"linkRemovalThenTheTrim", u"[ ] — https://youtu.be/abcdefghijk: · Stretch –"_s,
            Expected {u"Stretch"_s, {}, u"abcdefghijk"_s}},
        TaskCase {"hebrewDetail", u"[ ] **כפיפות** — שלוש סדרות https://youtu.be/abcdefghijk"_s,
            Expected {u"כפיפות"_s, u"שלוש סדרות"_s, u"abcdefghijk"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

// Two equal lines on a page are two tasks, and only the ordinal tells them apart.
TEST(ProjectTaskValue, OrdinalIsPartOfTheValue)
{
    const std::optional<ProjectTask> first = ProjectTask::parse(0, u"[ ] Plank"_s);
    const std::optional<ProjectTask> second = ProjectTask::parse(1, u"[ ] Plank"_s);
    // Guards the dereferences that follow.
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(*first, *ProjectTask::parse(0, u"[ ] Plank"_s));
    // Equal values must have equal hashes, or a QHash or QSet could not find a task again.
    // Different tasks may share a hash, so that is not tested.
    EXPECT_EQ(qHash(*first), qHash(*ProjectTask::parse(0, u"[ ] Plank"_s)));
}

// The task's title and image, worked out with the patterns themselves. The type finds their
// matches by scanning (the patterns are quadratic on long lines of brackets); this keeps the
// two in step on every mix of the characters the patterns stop at.
struct Oracle
{
    QString title;
    QString detail;
    std::optional<QUrl> image;
};

// Takes six characters off both ends: space, middle dot, hyphen, en dash, em dash and colon.
// Inside the text they stay, so " - A: b" becomes "A: b".
QString trimmedOfEdges(const QString &text)
{
    const QString edges = u" \u00B7-\u2013\u2014:"_s;
    qsizetype start = 0;
    qsizetype end = text.size();
    // The end is exclusive. If the text holds nothing but edge characters, start meets end here,
    // the second loop does not run and the result is empty.
    while (start < end && edges.contains(text[start]))
        ++start;
    while (end > start && edges.contains(text[end - 1]))
        --end;
    return text.sliced(start, end - start);
}

// Expects the text after the box with its outer blanks already trimmed.
Oracle oracle(const QString &rest)
{
    // Only an https target without blanks counts, and the inner group captures the address alone.
    // Static, so that the pattern is compiled once for all rounds.
    static const QRegularExpression image(uR"(!\[[^\]]*\]\((https://[^)\t\n\f\r\p{Z}]+)\))"_s);
    // Three alternatives: any image, a Markdown link whose target names a video site, and a bare
    // address that does. The match starting furthest left wins, so a Markdown link goes with its
    // label before the bare form can take only its address.
    static const QRegularExpression links(
        uR"(!\[[^\]]*\]\([^)]*\))"
        uR"(|\[[^\]]*\]\(https?://[^)]*(?:youtube\.com|youtu\.be)[^)]*\))"
        uR"(|https?://[^\t\n\f\r\p{Z}]*(?:youtube\.com|youtu\.be)[^\t\n\f\r\p{Z}]*)"_s);
    Oracle out;
    // Must look at the untouched text, because the removal below deletes the images too.
    const QRegularExpressionMatch found = image.match(rest);
    if (found.hasMatch()) {
        const QUrl url(found.captured(1));
        if (url.isValid() && !url.host().isEmpty())
            out.image = url;
    }
    QString cleaned = rest;
    cleaned.remove(links);
    cleaned = trimmedOfEdges(cleaned);
    // The search starts at 2, past the opening marks. For "**Squats**: 20 reps" it finds 8, so the
    // title is the six characters from 2 and the detail starts at 10. "****" closes at 2 and gives
    // an empty title; without a closing pair the whole text is the title.
    const qsizetype close = cleaned.startsWith(u"**"_s) ? cleaned.indexOf(u"**"_s, 2) : -1;
    if (close >= 0) {
        out.title = cleaned.sliced(2, close - 2);
        out.detail = trimmedOfEdges(cleaned.sliced(close + 2));
    } else {
        out.title = cleaned;
    }
    return out;
}

TEST(ProjectTaskScan, FindsWhatThePatternsFind)
{
    // Whole openings and complete images stand among the single characters, because letters and
    // brackets alone would hardly ever form a match.
    const QStringList tokens {u"!["_s, u"["_s, u"]"_s, u"("_s, u")"_s, u"]("_s, u"https://"_s, u"http://"_s,
        u"youtube.com"_s, u"youtu.be"_s, u"/shorts/"_s, u"a"_s, u"i.example"_s, u" "_s, u"\u00A0"_s, u"\t"_s,
        u"**"_s, u"\u2014"_s, u":"_s, u"!"_s, u"h"_s, u"](https://"_s, u"![a](https://i.example/a.png)"_s,
        u"[v](https://youtu.be/"_s, u"![b](http://"_s};
    QRandomGenerator random(28);
    int images = 0;
    int removals = 0;
    for (int round = 0; round < 20000; ++round) {
        QString rest;
        // The upper bound is exclusive, so a round has 1 to 13 tokens.
        const int count = random.bounded(1, 14);
        for (int i = 0; i < count; ++i)
            rest += tokens[random.bounded(int(tokens.size()))];
        // The oracle gets the trimmed text, while parse gets the raw one and has to trim it
        // itself. The edge trim does not take tabs or no-break spaces, so without this step the
        // two would differ.
        const QString trimmedRest = ProjectMarkdown::trimmed(rest).toString();
        const std::optional<ProjectTask> task = ProjectTask::parse(0, u"[ ] "_s + rest);
        ASSERT_TRUE(task);
        const Oracle expected = oracle(trimmedRest);
        images += expected.image ? 1 : 0;
        // Counts rounds that lost more than four characters, four being what a bold title's two
        // pairs of asterisks cost. Trimmed edges count as well, so this is a rough measure.
        removals += expected.title.size() + expected.detail.size() + 4 < trimmedRest.size() ? 1 : 0;
        // Stops at the first round that differs and prints its text.
        ASSERT_EQ(task->title, expected.title) << trimmedRest.toStdString();
        ASSERT_EQ(task->detail, expected.detail) << trimmedRest.toStdString();
        ASSERT_EQ(task->imageUrl, expected.image) << trimmedRest.toStdString();
    }
    // The mix must reach the matches, not only their failures.
    EXPECT_GT(images, 20);
    EXPECT_GT(removals, 200);
}

} // namespace
