#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "../bench_median.h"
#include "core/defaults.h"
#include "core/device_region.h"
#include "core/lang.h"
#include "core/loop_text.h"
#include "core/rux_day.h"
#include "core/rux_kind.h"

using namespace Qt::StringLiterals;

// The figures of a list of 300 decision systems, each row a dollar amount, a token count, a
// decisions figure, a date and a state, formatted once in a fresh process (cold: locale data and
// number formatters are made on first use) and then again and again (warm). Prints milliseconds
// for all 300 rows; the list must stay under 5 ms.
namespace {

struct Row
{
    double dollars;
    qint64 tokens;
    double decisions;
    QString date;
    QString state;
};

std::vector<Row> rows()
{
    const QStringList states {u"monitoring"_s, u"running"_s, u"evaluating"_s, u"collect_more"_s, u"failed"_s,
        u"frozen"_s, u"custom_state_word"_s};
    const QDateTime start(QDate(2025, 3, 1), QTime(9, 15), QTimeZone::utc());
    std::vector<Row> out;
    for (int at = 0; at < 300; ++at) {
        // Half the times carry their zone, half are the 19 characters read as UTC.
        QString date = start.addSecs(qint64(at) * 3631).toString(Qt::ISODate);
        if (at % 2)
            date.chop(1);
        out.push_back({at % 5 == 0 ? 0.0000123 * at : at * 13.37 / 7.0, qint64(at) * at * 977,
            at * 0.41 + 0.04, date, states[at % states.size()]});
    }
    return out;
}

enum Figures {
    dollarsOnly = 1,
    tokensOnly = 2,
    decisionsOnly = 4,
    datesOnly = 8,
    statesOnly = 16,
    everyFigure = 31
};

qsizetype formatAll(const std::vector<Row> &list, int figures = everyFigure)
{
    qsizetype characters = 0;
    for (const Row &row : list) {
        if (figures & dollarsOnly)
            characters += RuxKind::dollars(row.dollars).size();
        if (figures & tokensOnly)
            characters += RuxKind::tokens(row.tokens).size();
        if (figures & decisionsOnly)
            characters += RuxDay::decisions(row.decisions).size();
        if (figures & datesOnly)
            characters += LoopText::date(row.date).size();
        if (figures & statesOnly)
            characters += LoopText::state(row.state).size();
    }
    return characters;
}

double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir settings;
    Defaults::useFileForTesting(settings.filePath(u"settings.ini"_s));
    L::setCurrent(L::Language::En);
    DeviceRegion::setLocaleForTesting(QLocale(QLocale::English, QLocale::UnitedStates));
    const std::vector<Row> list = rows();

    QElapsedTimer timer;
    timer.start();
    const qsizetype onePass = formatAll(list);
    const double cold = milliseconds(timer);
    qsizetype characters = onePass;

    std::vector<double> warm;
    for (int round = 0; round < 200; ++round) {
        timer.restart();
        characters += formatAll(list);
        warm.push_back(milliseconds(timer));
    }
    std::sort(warm.begin(), warm.end());
    std::printf("300 rows, 5 figures each (%lld characters a pass)\n", static_cast<long long>(onePass));
    std::printf("cold: %.3f ms\nwarm: median %.3f ms, best %.3f ms, worst %.3f ms of %zu rounds\n", cold,
        median(warm), warm.front(), warm.back(), warm.size());
    // Each kind of figure on its own, warm: where the time of a row goes.
    const std::pair<const char *, int> kinds[] {{"dollars", dollarsOnly}, {"tokens", tokensOnly},
        {"decisions", decisionsOnly}, {"dates", datesOnly}, {"states", statesOnly}};
    for (const auto &[name, figures] : kinds) {
        std::vector<double> times;
        for (int round = 0; round < 100; ++round) {
            timer.restart();
            characters += formatAll(list, figures);
            times.push_back(milliseconds(timer));
        }
        std::sort(times.begin(), times.end());
        std::printf("warm %s alone: median %.3f ms\n", name, median(times));
    }
    std::printf("(%lld characters written in all)\n", static_cast<long long>(characters));
    return cold < 5.0 && median(warm) < 5.0 ? 0 : 1;
}
