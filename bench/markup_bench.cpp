#include <QApplication>
#include <QString>

#include <benchmark/benchmark.h>

#include "core/markup.h"
#include "core/text_size_memo.h"
#include "kit/directed_text.h"

using namespace Qt::StringLiterals;

namespace {

// An agent's long answer: about 100 KB of mixed Hebrew and English paragraphs with bold, tags,
// Markdown and bare links, and a 50-row table in the middle.
const QString &agentMessage()
{
    static const QString message = [] {
        const QString english
            = u"The **build** finished in 4 minutes; see [the log](https://a.example/runs/42/log) "
              u"and <a href=\"https://a.example/pr/7\">pull request 7</a>. Two tests failed in "
              u"<code>net/api.cpp</code>, details at https://a.example/tests?run=42.\n"_s;
        const QString hebrew
            = u"הבנייה **הסתיימה** בתוך ארבע דקות; ראו את [היומן](https://a.example/runs/42/log) "
              u"ואת ה-pull request במספר 7. שתי בדיקות נכשלו ב-<i>net/api.cpp</i>, "
              u"פרטים ב-https://a.example/tests?run=42.\n"_s;
        QString table = u"\n| step | מצב | time | link |\n|---|:---:|---:|---|\n"_s;
        for (int row = 0; row < 50; ++row)
            table
                += u"| step %1 | **עבר** | %2 s | [log](https://a.example/s/%1) |\n"_s.arg(row).arg(row * 3);
        QString out;
        while (out.size() < 50000) { // 50,000 UTF-16 units: about 100 KB
            out += english + u"\n"_s + hebrew + u"\n"_s;
            if (out.size() > 25000 && !out.contains(u"| step 0 |"_s))
                out += table + u"\n"_s;
        }
        return out;
    }();
    return message;
}

void markupBlocks(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Markup::blocks(agentMessage()));
    state.SetBytesProcessed(state.iterations() * agentMessage().size() * 2);
}
BENCHMARK(markupBlocks)->Unit(benchmark::kMillisecond);

void markupPieces(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Markup::pieces(agentMessage()));
}
BENCHMARK(markupPieces)->Unit(benchmark::kMillisecond);

// Markup, then the measurement of every block and of the table, with an empty memo each time.
void directedTextLayout(benchmark::State &state)
{
    for (auto _ : state) {
        TextSizeMemo::forgetAll();
        DirectedText text(agentMessage());
        benchmark::DoNotOptimize(text.heightForWidth(600));
    }
}
BENCHMARK(directedTextLayout)->Unit(benchmark::kMillisecond);

// As above, plus laying out for paint (what the first show of the message costs).
void directedTextPaint(benchmark::State &state)
{
    for (auto _ : state) {
        TextSizeMemo::forgetAll();
        DirectedText text(agentMessage());
        text.resize(600, text.heightForWidth(600));
        benchmark::DoNotOptimize(text.linkAt(QPointF(1, 1)));
    }
}
BENCHMARK(directedTextPaint)->Unit(benchmark::kMillisecond);

// A list scrolling past a message already measured at this width.
void directedTextMeasuredAgain(benchmark::State &state)
{
    TextSizeMemo::forgetAll();
    DirectedText text(agentMessage());
    text.heightForWidth(600);
    for (auto _ : state)
        benchmark::DoNotOptimize(text.heightForWidth(600));
}
BENCHMARK(directedTextMeasuredAgain)->Unit(benchmark::kMicrosecond);

void textSizeMemoHit(benchmark::State &state)
{
    TextSizeMemo::forgetAll();
    const TextSizeMemo memo(agentMessage(), 3, QApplication::font(), std::nullopt);
    memo.sizeThatFits(600, std::nullopt, [] { return QSizeF(600, 400); });
    for (auto _ : state)
        benchmark::DoNotOptimize(memo.sizeThatFits(600, std::nullopt, [] { return QSizeF(); }));
}
BENCHMARK(textSizeMemoHit);

} // namespace
