/*
 * Times the Markdown parser on one long synthetic page, first the parse alone and then the parse
 * with the inline step over its texts. Both benchmarks read the same page, which is built once at
 * first use and kept for the life of the process. As the input is shared, the second figure less
 * the first is roughly what the inline step costs.
 */
#include <QString>

#include <benchmark/benchmark.h>

#include "core/project_markdown.h"

using namespace Qt::StringLiterals;

namespace {

// A long project page: 5,000 lines of headings, paragraphs, lists, task checklists with videos,
// quotes, code and 20 tables of 12 rows, in English and Hebrew.
const QString &longPage()
{
    static const QString page = [] {
        const QString section = u"## Week %1\n\n"
                                u"The plan for week %1 with **bold** words, *emphasis* and a "
                                u"[link](https://a.example/week/%1).\n"
                                u"It goes on over a second line.\n\n"
                                u"- first point\n"
                                u"  continued here\n"
                                u"  - a nested point\n"
                                u"1. a numbered step\n\n"
                                u"- [ ] **Push-ups** — 3 sets https://youtu.be/abcdefghijk\n"
                                u"- [x] **Squats**: 20 reps ![s](https://i.example/s.jpg)\n\n"
                                u"> ציטוט קצר על **התוכנית**\n"
                                u"> and its second line\n\n"
                                u"```\nlet week = %1;\n```\n\n"
                                u"---\n\n"_s;
        QString table = u"| step | מצב | time | link |\n|---|:---:|---:|---|\n"_s;
        for (int row = 0; row < 12; ++row)
            table
                += u"| step %1 | **עבר** | %2 s | [log](https://a.example/s/%1) |\n"_s.arg(row).arg(row * 3);
        // The blank line closes the table; without it the next section's heading would follow
        // straight on the last row.
        table += u"\n"_s;
        QString out;
        int week = 0;
        int tables = 0;
        // A section holds 22 line breaks and a table 15, so six weeks with their table add 147.
        // The 20th table comes at week 120, at 2,940 lines, and 94 more weeks end the page at
        // 5,008.
        while (out.count(u'\n') < 5000) {
            // arg fills every %1 in the section, so a week's heading, text, link and code carry
            // the same number.
            out += section.arg(++week);
            if (week % 6 == 0 && tables < 20) {
                out += table;
                ++tables;
            }
        }
        // Holds the page at 20 tables even if longer sections were to reach 5,000 lines before
        // week 120.
        while (tables++ < 20)
            out += table;
        return out;
    }();
    return page;
}

void projectMarkdownParse(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ProjectMarkdown::parse(longPage()));
    state.counters["lines"] = double(longPage().count(u'\n'));
}
BENCHMARK(projectMarkdownParse)->Unit(benchmark::kMillisecond);

// The inline step over every text the view draws, after the parse.
void projectMarkdownParseAndInline(benchmark::State &state)
{
    for (auto _ : state) {
        for (const ProjectMarkdown::Block &block : ProjectMarkdown::parse(longPage())) {
            benchmark::DoNotOptimize(ProjectMarkdown::inlineText(block.text));
            for (const ProjectMarkdown::Item &item : block.items)
                benchmark::DoNotOptimize(ProjectMarkdown::inlineText(item.text));
            for (const QString &cell : block.head)
                benchmark::DoNotOptimize(ProjectMarkdown::inlineText(cell));
            for (const QStringList &row : block.rows) {
                for (const QString &cell : row)
                    benchmark::DoNotOptimize(ProjectMarkdown::inlineText(cell));
            }
        }
    }
}
BENCHMARK(projectMarkdownParseAndInline)->Unit(benchmark::kMillisecond);

} // namespace
