/*
 * Decodes coach JSON into records and checks either the exact failure text or the decoded values,
 * then checks how cues compare and hash. Every decoding row carries its JSON and two closures that
 * hide the record type, so one parameterized test serves sessions, replies, pages and speech
 * frames. A row with a failure text ends at that comparison; any other row must first decode
 * without failure and only then has its values checked. Cue pairs are compared in both directions,
 * and equal ones must also find each other in a set.
 */
#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QString>

#include <gtest/gtest.h>

#include "coach/coach_reply_records.h"
#include "coach/coach_session_records.h"
#include "support/decode_rows.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace coach_records_test {

namespace {

// Each row names the record it decodes as, so one table holds every coach payload.
struct CoachDecodeCase
{
    const char *name;
    const char *json;
    QString failure; // empty: decodes, and `check` holds
    // Gives the text of the decoding failure, or an empty string when the JSON decodes.
    std::function<QString(const QByteArray &)> failureOf;
    std::function<void(const QByteArray &)> check;
};

// Binds the record type into the two closures, after which the row no longer depends on T. The
// leading :: picks the global helper template.
template <typename T>
CoachDecodeCase row(
    const char *name, const char *json, QString failure, std::function<void(const T &)> check = {})
{
    return {name, json, std::move(failure), [](const QByteArray &bytes) { return ::failureOf<T>(bytes); },
        [check](const QByteArray &bytes) {
            // Rows that expect a failure carry no check, and calling an empty std::function would
            // throw.
            if (check)
                check(decodeReply<T>(bytes));
        }};
}

template <typename T>
CoachDecodeCase decodes(const char *name, const char *json, std::function<void(const T &)> check)
{
    // The empty failure text is what marks a row as one that must decode. A row built by fails
    // therefore needs a text that is not empty.
    return row<T>(name, json, {}, std::move(check));
}

template <typename T> CoachDecodeCase fails(const char *name, const char *json, QString failure)
{
    return row<T>(name, json, std::move(failure));
}

class CoachDecoding : public testing::TestWithParam<CoachDecodeCase>
{
};

TEST_P(CoachDecoding, DecodesStrictlyOrFailsWhole)
{
    const CoachDecodeCase &c = GetParam();
    const QByteArray json(c.json);
    if (!c.failure.isEmpty()) {
        // The whole text is compared, so the path to the bad value and the expected type are part
        // of what is tested.
        EXPECT_EQ(c.failureOf(json), c.failure);
        return;
    }
    // Stops here on a failure, because the check decodes the same bytes a second time and reads
    // the result.
    ASSERT_EQ(c.failureOf(json), QString());
    c.check(json);
}

using Session = CoachSession;
using Sessions = CoachSessionsPayload;
using Reply = CoachSegmentReply;
using Page = CoachResponses;
using Frame = CoachSpeechStream::Frame;

// A missing key is reported as the path of its parent, a dot and the key. At the top level the
// parent path is empty, giving "missing .id"; in the second list entry it gives "missing
// sessions.1.id". An Int takes a number with no fraction, so 3.0 reads as 3 while 3.5 fails.
INSTANTIATE_TEST_SUITE_P(Sessions, CoachDecoding,
    testing::Values(decodes<Session>("only_id", R"({"id": "s1"})",
                        [](const Session &s) {
                            EXPECT_EQ(s.id, u"s1"_s);
                            Session expected;
                            expected.id = u"s1"_s;
                            // Equality with a session that has nothing but the id set shows that
                            // absent keys leave their fields at the defaults.
                            EXPECT_EQ(s, expected);
                        }),
        fails<Session>("empty_session", "{}", u"missing .id"_s),
        fails<Session>("null_id", R"({"id": null})", u"id is null, expected String"_s),
        fails<Session>("number_id", R"({"id": 42})", u"id is not String"_s),
        decodes<Sessions>("sessions_missing", "{}", [](const Sessions &p) { EXPECT_FALSE(p.sessions); }),
        decodes<Sessions>(
            "sessions_null", R"({"sessions": null})", [](const Sessions &p) { EXPECT_FALSE(p.sessions); }),
        decodes<Sessions>("sessions_empty", R"({"sessions": []})",
            [](const Sessions &p) {
                // An empty array is a present, empty list, whereas a missing key and null both
                // give no list at all.
                ASSERT_TRUE(p.sessions);
                EXPECT_TRUE(p.sessions->isEmpty());
            }),
        fails<Sessions>("summary_without_id", R"({"sessions": [{"id": "a"}, {"goal": "x"}]})",
            u"missing sessions.1.id"_s),
        decodes<Sessions>("summary_with_nested_keys",
            R"({"sessions": [{"id": "a", "status": "live", "versions": [{"entries": [{"when": 5}]}], "metrics": {"segments": 3.5}}]})",
            [](const Sessions &p) {
                // A summary in the list does not read the nested keys: "when": 5 and "segments":
                // 3.5 pass here, though both fail when a full session is decoded.
                ASSERT_TRUE(p.sessions);
                ASSERT_EQ(p.sessions->size(), 1);
                EXPECT_EQ(p.sessions->at(0).status, u"live"_s);
            }),
        decodes<Session>("prep_empty", R"({"id": "s1", "prep": {}})",
            [](const Session &s) {
                // An empty object counts as present, with every field at its default.
                ASSERT_TRUE(s.prep);
                EXPECT_EQ(*s.prep, CoachPrep {});
            }),
        decodes<Session>("cost_zero", R"({"id": "s1", "metrics": {"rux_cost_usd": 0}})",
            [](const Session &s) {
                // Zero is a value and not an absence: the cost is present as 0.0, while segments,
                // which the JSON lacks, stays empty.
                ASSERT_TRUE(s.metrics);
                EXPECT_EQ(s.metrics->ruxCostUsd, 0.0);
                EXPECT_FALSE(s.metrics->segments);
            }),
        fails<Session>("segments_fraction", R"({"id": "s1", "metrics": {"segments": 3.5}})",
            u"metrics.segments is not Int"_s),
        decodes<Session>("segments_whole_number", R"({"id": "s1", "segments": 3.0})",
            [](const Session &s) { EXPECT_EQ(s.segments, 3); }),
        fails<Session>("entry_when_number", R"({"id": "s1", "versions": [{"entries": [{"when": 5}]}]})",
            u"versions.0.entries.0.when is not String"_s),
        decodes<Session>("tail_null", R"({"id": "s1", "transcript_tail": null})",
            [](const Session &s) { EXPECT_FALSE(s.transcriptTail); }),
        decodes<Session>(
            "tail_missing", R"({"id": "s1"})", [](const Session &s) { EXPECT_FALSE(s.transcriptTail); }),
        decodes<Session>("tail_empty", R"({"id": "s1", "transcript_tail": []})",
            [](const Session &s) {
                // Null and a missing key leave the tail absent; only the empty array gives a tail
                // with no entries.
                ASSERT_TRUE(s.transcriptTail);
                EXPECT_TRUE(s.transcriptTail->isEmpty());
            }),
        fails<Session>("not_an_object", R"(["s1"])", u"the reply is not an object"_s),
        fails<Session>("not_json", "<html>", u"the reply is not JSON"_s),
        decodes<Session>("full",
            R"({"id": "s9", "goal": "Ask for a raise", "language": "en", "status": "live",
                "created_at": "2026-12-19T09:00:00Z", "dictionary_version": 2, "segments": 4, "cues": 1,
                "system2_status": "idle", "system2": {"status": "idle", "rounds": 3, "last_seconds": 1.5},
                "versions": [{"version": 1, "entries": [{"id": "e1", "when": "opening"}], "coverage": 0.4}],
                "events": [{"id": "ev1", "kind": "start", "version": 1}],
                "last_cue": {"id": "c1", "text": "Name the figure"},
                "transcript_tail": [{"seq": 1, "text": "Hello", "cue_id": "c1"}],
                "prep": {"state": "ready", "progress": 1}, "extra": [1, 2]})",
            [](const Session &s) {
                // The key "extra" belongs to no field and is passed over without failing the
                // record.
                EXPECT_EQ(s.goal, u"Ask for a raise"_s);
                ASSERT_TRUE(s.system2);
                EXPECT_EQ(s.system2->rounds, 3);
                EXPECT_EQ(s.system2->lastSeconds, 1.5);
                ASSERT_TRUE(s.versions);
                EXPECT_EQ(s.versions->at(0).entries->at(0).when, u"opening"_s);
                ASSERT_TRUE(s.lastCue);
                EXPECT_EQ(s.lastCue->text, u"Name the figure"_s);
                ASSERT_TRUE(s.transcriptTail);
                EXPECT_EQ(s.transcriptTail->at(0).cueId, u"c1"_s);
                ASSERT_TRUE(s.prep);
                // The JSON holds the whole number 1, which a floating-point field accepts.
                EXPECT_EQ(s.prep->progress, 1.0);
            })),
    [](const auto &info) { return std::string(info.param.name); });

// One bad entry fails the whole page: the string "7" at index 1 is reported as responses.1.seq,
// although the entries around it are good. Types are not converted either, so 1 is no Bool and "7"
// is no Int, but a whole 1 is accepted for the fraction in "covered".
INSTANTIATE_TEST_SUITE_P(Replies, CoachDecoding,
    testing::Values(decodes<Reply>("empty_reply", "{}", [](const Reply &r) { EXPECT_EQ(r, Reply {}); }),
        decodes<Reply>("cue_null", R"({"cue": null})", [](const Reply &r) { EXPECT_FALSE(r.cue); }),
        decodes<Reply>("cue_empty", R"({"cue": {}})",
            [](const Reply &r) {
                // An empty cue object gives a cue without content, where null gives no cue.
                ASSERT_TRUE(r.cue);
                EXPECT_EQ(*r.cue, CoachCue {});
            }),
        fails<Reply>("seq_string", R"({"seq": "7"})", u"seq is not Int"_s),
        fails<Page>("seq_string_in_page",
            R"({"responses": [{"seq": 6}, {"seq": "7"}, {"seq": 8}], "cursor": 8})",
            u"responses.1.seq is not Int"_s),
        fails<Reply>("duplicate_number", R"({"duplicate": 1})", u"duplicate is not Bool"_s),
        decodes<Reply>(
            "duplicate_true", R"({"duplicate": true})", [](const Reply &r) { EXPECT_EQ(r.duplicate, true); }),
        decodes<Reply>(
            "covered_whole", R"({"covered": 1})", [](const Reply &r) { EXPECT_EQ(r.covered, 1.0); }),
        fails<Reply>("latency_fraction", R"({"latency_ms": 12.5})", u"latency_ms is not Int"_s),
        decodes<Reply>("full_reply",
            R"({"seq": 7, "at": "2026-12-19T09:00:01.250Z", "type": "response",
                "cue": {"id": "c2", "category": "ask", "text": "Ask why", "spoken": "Ask them why", "probability": 0.8},
                "covered": 0.5, "dictionary_version": 3, "system2": {"model": "opus"}, "latency_ms": 420,
                "duplicate": false, "extra": {"deep": [1]}})",
            [](const Reply &r) {
                EXPECT_EQ(r.seq, 7);
                EXPECT_EQ(r.cue->spoken, u"Ask them why"_s);
                EXPECT_EQ(r.cue->probability, 0.8);
                EXPECT_EQ(r.system2->model, u"opus"_s);
                EXPECT_EQ(r.latencyMs, 420);
                EXPECT_EQ(r.duplicate, false);
            }),
        decodes<Page>("empty_page", R"({"responses": [], "cursor": 0})",
            [](const Page &p) {
                // An empty list and a cursor of 0 are valid answers. Both keys must be there,
                // though, and a null cursor fails.
                EXPECT_TRUE(p.responses.isEmpty());
                EXPECT_EQ(p.cursor, 0);
            }),
        fails<Page>("page_without_cursor", R"({"responses": []})", u"missing .cursor"_s),
        fails<Page>("page_without_responses", R"({"cursor": 3})", u"missing .responses"_s),
        fails<Page>("cursor_null", R"({"responses": [], "cursor": null})", u"cursor is null, expected Int"_s),
        decodes<Frame>("frame_without_data", R"({"type": "audio"})",
            [](const Frame &f) {
                // A frame without data still decodes. Refusing it as audio is left to the stream
                // that accepts the line.
                EXPECT_EQ(f.type, u"audio"_s);
                EXPECT_FALSE(f.data);
            }),
        fails<Frame>("frame_without_type", R"({"data": "AAAA"})", u"missing .type"_s)),
    [](const auto &info) { return std::string(info.param.name); });

struct CueCase
{
    const char *name;
    CoachCue a;
    CoachCue b;
    bool equal;
};

class CoachCueEquality : public testing::TestWithParam<CueCase>
{
};

TEST_P(CoachCueEquality, ComparesEveryFieldAndHashesAlike)
{
    const CueCase &c = GetParam();
    // Both directions are compared, because a lopsided equality would make the outcome depend on
    // which cue comes first.
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.b == c.a, c.equal);
    if (c.equal) {
        // Equal cues need equal hashes under the same seed, or a set would look in the wrong
        // bucket. Unequal cues may share a hash, so nothing is asked of them.
        EXPECT_EQ(qHash(c.a, 7), qHash(c.b, 7));
        QSet<CoachCue> set {c.a};
        // Looks up b where only a was inserted, which needs hash and equality to agree.
        EXPECT_TRUE(set.contains(c.b));
    }
}

CoachCue textCue(const QString &text)
{
    CoachCue cue;
    cue.text = text;
    return cue;
}

// The text is fixed, so two such cues can differ only in their probability.
CoachCue withProbability(std::optional<double> probability)
{
    CoachCue cue = textCue(u"Ask why"_s);
    cue.probability = probability;
    return cue;
}

// "é" composed (U+00E9) and decomposed (e, U+0301).
const QString composedText = u"Caf\u00e9 first"_s;
// One code unit longer than the composed text, 11 against 10, as the accent is a unit of its own.
const QString decomposedText = u"Cafe\u0301 first"_s;

// An absent text and an empty one are different: textCue(QString()) sets the field, so it does not
// equal a cue whose text was never set. The same holds for a probability of 0.5 against none.
INSTANTIATE_TEST_SUITE_P(Cues, CoachCueEquality,
    testing::Values(
        CueCase {"probability_against_absent", withProbability(0.5), withProbability(std::nullopt), false},
        CueCase {"same_probability", withProbability(0.5), withProbability(0.5), true},
        CueCase {"all_absent", CoachCue {}, CoachCue {}, true},
        CueCase {"absent_against_empty_text", CoachCue {}, textCue(QString()), false},
        CueCase {"nfc_against_nfd", textCue(composedText), textCue(decomposedText), true},
        CueCase {"different_text", textCue(u"Ask why"_s), textCue(u"Ask how"_s), false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

} // namespace coach_records_test

namespace coach_records_test {

// QString compares code units without normalizing. The equal result for the two spellings in the
// table must therefore come from the comparison of the cues.
TEST(CoachCueTexts, TheTwoFormsDifferAsCodeUnits)
{
    EXPECT_NE(QString(u"Caf\u00e9"_s), QString(u"Cafe\u0301"_s)); // or the NFC row proves nothing
}

} // namespace coach_records_test
