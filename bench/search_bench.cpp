#include <QList>
#include <QString>

#include <benchmark/benchmark.h>

#include <array>

#include "chat/search/search_mark.h"

using namespace Qt::StringLiterals;

namespace {

// 10,000 hit texts as a search for a common word brings them back: English, pointed and plain
// Hebrew, Russian, accented French and emoji, a line to a few paragraphs long, each holding the
// phrase once or more in some case or accent.
const QList<QString> &hitTexts()
{
    static const QList<QString> texts = [] {
        const std::array<QString, 6> pieces {
            u"The REPORT for the roof repair is ready; the report covers three quotes. "_s,
            u"הדוח על תיקון הגג מוכן, ורֵפּוֹרְט המחיר כולל מע״מ ועבודה. "_s,
            u"Отчёт готов: report по ремонту крыши и три предложения подрядчиков. "_s,
            u"Le rapport du café est prêt — see the Report attached, très complet. "_s,
            u"Status 👍 report sent 📎, next steps for the fence and the kitchen tap. "_s,
            u"Weekly summary: nothing to report on the boiler; windows on schedule. "_s,
        };
        QList<QString> out;
        out.reserve(10000);
        for (int i = 0; i < 10000; ++i) {
            QString text;
            const int length = 1 + i % 7; // one to seven sentences
            for (int j = 0; j < length; ++j)
                text += pieces[size_t((i + j * 5) % int(pieces.size()))];
            out.append(text);
        }
        return out;
    }();
    return texts;
}

void markTenThousandHits(benchmark::State &state, const QString &query)
{
    const QList<QString> &texts = hitTexts();
    qint64 spans = 0;
    for (auto _ : state) {
        for (const QString &text : texts) {
            const QList<SearchMark::Range> marked = SearchMark::marked(text, query);
            spans += marked.size();
        }
        benchmark::DoNotOptimize(spans);
    }
    state.counters["spansPer10k"] = double(spans) / double(state.iterations());
}

void searchMarkLatin(benchmark::State &state)
{
    markTenThousandHits(state, u"report"_s);
}
BENCHMARK(searchMarkLatin)->Unit(benchmark::kMillisecond);

void searchMarkAccented(benchmark::State &state)
{
    markTenThousandHits(state, u"cafe"_s);
}
BENCHMARK(searchMarkAccented)->Unit(benchmark::kMillisecond);

void searchMarkHebrew(benchmark::State &state)
{
    markTenThousandHits(state, u"תיקון הגג"_s);
}
BENCHMARK(searchMarkHebrew)->Unit(benchmark::kMillisecond);

} // namespace
