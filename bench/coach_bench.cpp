/*
 * Times how long the coach's records take to decode from JSON, for a page of many small replies
 * and for one large session. Each body is built once, before the timing starts, and handed to a
 * shared template that decodes it into the record type again and again. The template then times
 * the bare JSON parse of the same body, so that a slow result can be put down to the parser or to
 * the records.
 */
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <vector>

#include "bench/bench_median.h"
#include "bench/bench_runs.h"
#include "coach/coach_reply_records.h"
#include "coach/coach_session_records.h"

using namespace Qt::StringLiterals;

namespace coach_bench {

namespace {

constexpr int pageReplies = 1000;
// 1,048,576 bytes. The session is filled up to about this size by an estimate, not to the exact
// byte.
constexpr qsizetype sessionTarget = 1024 * 1024;

// Only the sequence number and the cue's id change from reply to reply, so the replies are alike
// in shape and nearly alike in size.
QJsonObject reply(int seq)
{
    return {{u"seq"_s, seq}, {u"at"_s, u"2026-12-19T09:00:01.250Z"_s}, {u"type"_s, u"response"_s},
        {u"cue"_s,
            QJsonObject {{u"id"_s, u"cue-%1"_s.arg(seq)}, {u"category"_s, u"ask"_s},
                {u"text"_s, u"Ask what matters most to them"_s},
                {u"spoken"_s, u"Ask: what matters most to you?"_s}, {u"probability"_s, 0.82}}},
        {u"covered"_s, 0.5}, {u"dictionary_version"_s, 3},
        {u"system2"_s,
            QJsonObject {{u"status"_s, u"idle"_s}, {u"model"_s, u"opus"_s}, {u"rounds"_s, 3},
                {u"stale_rounds"_s, 0}, {u"patience"_s, 3}, {u"last_seconds"_s, 2.4}}},
        {u"latency_ms"_s, 420}, {u"duplicate"_s, false}};
}

// The cursor equals the last reply's sequence number, 1000, since the replies are numbered from 1.
QByteArray responsesPage()
{
    QJsonArray replies;
    for (int i = 1; i <= pageReplies; ++i)
        replies.append(reply(i));
    return QJsonDocument(QJsonObject {{u"responses"_s, replies}, {u"cursor"_s, pageReplies}})
        .toJson(QJsonDocument::Compact);
}

// A session of about 1 MiB: versions of entries and a transcript tail, filled to the size.
QByteArray sessionRecord()
{
    // 40 versions of 50 entries give 2,000 nested entries. The version number is part of each id,
    // as in "e3-7", so ids do not repeat across versions.
    QJsonArray versions;
    for (int v = 0; v < 40; ++v) {
        QJsonArray entries;
        for (int e = 0; e < 50; ++e)
            entries.append(QJsonObject {{u"id"_s, u"e%1-%2"_s.arg(v).arg(e)}, {u"category"_s, u"objection"_s},
                {u"text"_s, u"If they say the budget is closed, ask when it reopens"_s},
                {u"when"_s, u"pricing"_s}});
        versions.append(QJsonObject {{u"version"_s, v}, {u"source"_s, u"system2"_s},
            {u"created_at"_s, u"2026-12-19T09:00:00Z"_s}, {u"entries"_s, entries}, {u"note"_s, u"Sharper"_s},
            {u"turns"_s, 12}, {u"coverage"_s, 0.7}, {u"cues"_s, 4}});
    }
    QJsonObject session {{u"id"_s, u"cs-1"_s}, {u"goal"_s, u"Agree a start date"_s}, {u"language"_s, u"en"_s},
        {u"status"_s, u"live"_s}, {u"created_at"_s, u"2026-12-19T09:00:00Z"_s}, {u"segments"_s, 900},
        {u"versions"_s, versions},
        {u"metrics"_s, QJsonObject {{u"segments"_s, 900}, {u"rux_cost_usd"_s, 0.4}, {u"coverage"_s, 0.7}}},
        {u"last_cue"_s, reply(1).value(u"cue"_s)},
        {u"prep"_s, QJsonObject {{u"state"_s, u"ready"_s}, {u"progress"_s, 1.0}}}};
    QJsonArray tail;
    int seq = 0;
    // The session without its tail is measured once: the loop only grows the tail.
    const qsizetype head = QJsonDocument(session).toJson(QJsonDocument::Compact).size();
    // Each tail entry is taken as 120 bytes, close to its compact length, which saves serialising
    // the growing session on each turn. With a head of 240,000 bytes the loop would stop at 6,739
    // entries.
    while (head + tail.size() * 120 < sessionTarget) {
        tail.append(
            QJsonObject {{u"seq"_s, ++seq}, {u"text"_s, u"We could start in March if the contract is out"_s},
                {u"at"_s, u"2026-12-19T09:00:01.250Z"_s}, {u"cue_id"_s, u"cue-%1"_s.arg(seq)}});
    }
    // Inserted only once it is full: the session takes the array as it is at this moment, and
    // later appends to the local one would not reach it.
    session.insert(u"transcript_tail"_s, tail);
    return QJsonDocument(session).toJson(QJsonDocument::Compact);
}

// T picks the record to decode. The body is only read, so the iterations and the bare parses all
// work on the same bytes.
template <typename T> void timeDecoding(benchmark::State &state, const QByteArray &body, const char *what)
{
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const T payload = decodeReply<T>(body);
        benchmark::DoNotOptimize(payload);
        // The clock is read while the payload is still alive, so freeing the decoded record is not
        // part of the time.
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(times.back() / 1000);
    }
    // The best and worst times are read from the two ends of the list, so it has to be sorted
    // first.
    std::sort(times.begin(), times.end());
    const double middle = median(times);
    // The JSON parse alone, to tell the parser's share from the records' own.
    std::vector<double> parses;
    // These 15 parses run outside the benchmark's own loop and do not count towards its reported
    // time. Unlike the payload above, the parsed document is a temporary that is freed before the
    // clock is read.
    for (int i = 0; i < 15; ++i) {
        QElapsedTimer clock;
        clock.start();
        benchmark::DoNotOptimize(QJsonDocument::fromJson(body));
        parses.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(parses.begin(), parses.end());
    state.counters["median_ms"] = middle;
    state.counters["best_ms"] = times.front();
    std::cout << what << " (" << body.size() / 1024 << " KB), strict decoding: middle " << middle
              << " ms (best " << times.front() << " ms, worst " << times.back()
              << " ms; target under 10 ms), of which parsing the JSON: middle " << median(parses) << " ms\n";
}

void BM_CoachResponsesDecode(benchmark::State &state)
{
    timeDecoding<CoachResponses>(state, responsesPage(), "Coach responses page of 1,000 replies");
}
BENCHMARK(BM_CoachResponsesDecode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(30));

// The record is a temporary that lives until the call returns, so the reference the template holds
// stays valid throughout.
void BM_CoachSessionDecode(benchmark::State &state)
{
    timeDecoding<CoachSession>(state, sessionRecord(), "Coach session record of 1 MB");
}
BENCHMARK(BM_CoachSessionDecode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(30));

} // namespace

} // namespace coach_bench
