/*
 * Parses fuzzed text into ProjectMarkdown blocks, checks the shape of each block, and sends the
 * text the blocks carry through the inline step, whose runs are checked in turn. Code text is left
 * out of that step. A broken rule prints its name and aborts.
 */
#include <QString>

#include <cstdio>
#include <cstdlib>

#include "core/open_address.h"
#include "core/project_markdown.h"
#include "fuzz_text.h"

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "project markdown fuzz: %s\n", what);
    std::abort();
}

// The inline step only ever drops marks: its text is never longer than what it was given.
void checkInline(const QString &text)
{
    const Markup::Styled styled = ProjectMarkdown::inlineText(text);
    // Where the next run must start. It moves on after each run and has to end at the text's size,
    // so the runs cover the text once, without gaps.
    qsizetype at = 0;
    for (qsizetype i = 0; i < styled.runs.size(); ++i) {
        const Markup::Run &run = styled.runs[i];
        if (run.start != at || run.length <= 0)
            fail("runs do not cover the text in order");
        // Neighbours alike in both intents and link should have been one run; a difference in
        // either is enough to keep them apart.
        if (i > 0 && run.intents == styled.runs[i - 1].intents && run.link == styled.runs[i - 1].link)
            fail("two neighbouring runs of one style");
        if (!run.link.isEmpty() && !canOpenAddress(run.link))
            fail("a link that the opening helper would refuse");
        at += run.length;
    }
    if (at != styled.text.size())
        fail("runs do not reach the end of the text");
    if (styled.text.size() > text.size())
        fail("inline text longer than its source");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzzText(data, size);

    const QList<ProjectMarkdown::Block> blocks = ProjectMarkdown::parse(text);
    // Parsing must depend on the text alone, so a second call has to give equal blocks.
    if (ProjectMarkdown::parse(text) != blocks)
        fail("the same text parsed twice gave other blocks");

    // Declared outside the block loop because the numbering runs on across the page: two task
    // lists of 2 and 1 tasks must hold 0, 1 and then 2.
    int ordinal = 0;
    for (const ProjectMarkdown::Block &block : blocks) {
        using Kind = ProjectMarkdown::Block::Kind;
        if (block.kind == Kind::List && block.items.isEmpty())
            fail("an empty list");
        if (block.kind == Kind::Tasks && block.tasks.isEmpty())
            fail("an empty task list");
        if (block.kind == Kind::Heading && (block.level < 2 || block.level > 5))
            fail("a heading level outside 2 to 5");
        // The loops over items, tasks and cells run whatever the kind, so text left in a block of
        // another kind is checked as well.
        for (const ProjectMarkdown::Item &item : block.items) {
            if (item.depth != 0 && item.depth != 1)
                fail("a list item deeper than one level");
            checkInline(item.text);
        }
        for (const ProjectTask &task : block.tasks) {
            if (task.ordinal != ordinal++)
                fail("task ordinals do not run 0, 1, 2 over the page");
            if (task.videoId && task.videoId->size() != 11)
                fail("a video id that is not 11 characters");
            if (task.imageUrl && task.imageUrl->scheme() != u"https"_s)
                fail("an image that is not https");
            checkInline(task.title);
            checkInline(task.detail);
        }
        for (const QString &cell : block.head)
            checkInline(cell);
        for (const QStringList &row : block.rows) {
            for (const QString &cell : row)
                checkInline(cell);
        }
        if (block.kind != Kind::Code)
            checkInline(block.text);
    }

    // The whole input also goes through the inline step directly, with the line feeds and block
    // marks that parsing may have taken out.
    checkInline(text);
    return 0;
}
