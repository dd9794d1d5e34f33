/*
 * Decodes oversized, deeply nested and broken reply bodies and checks that the result is a whole
 * record or a message that names the bad field by its path. Bodies are built as JSON objects and
 * turned into bytes by compact(), or written by hand where needed; decodeReply gives the record
 * and failureOf the message.
 */
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <gtest/gtest.h>

#include "coach/coach_reply_records.h"
#include "coach/coach_session_records.h"
#include "support/decode_rows.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace coach_bad_input_test {

namespace {

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A session of about 5 MB: a long transcript tail and versions full of entries.
QJsonObject bigSession()
{
    // The texts alone are 20,000 x 200 = 4 MB; the keys, times and ids of the entries bring the
    // body past the 5 MB the test asserts.
    QJsonArray tail;
    for (int i = 0; i < 20000; ++i)
        tail.append(QJsonObject {{u"seq"_s, i}, {u"text"_s, QString(200, u'x')},
            {u"at"_s, u"2026-12-19T09:00:00Z"_s}, {u"cue_id"_s, u"c%1"_s.arg(i)}});
    return {{u"id"_s, u"s1"_s}, {u"transcript_tail"_s, tail}};
}

QByteArray nested(int depth, const QByteArray &inner)
{
    return QByteArray(depth, '[') + inner + QByteArray(depth, ']');
}

TEST(CoachBadInput, AFiveMegabyteSessionDecodesOrNamesItsBadField)
{
    QJsonObject session = bigSession();
    const QByteArray body = compact(session);
    ASSERT_GT(body.size(), 5 * 1000 * 1000);
    const CoachSession decoded = decodeReply<CoachSession>(body);
    ASSERT_TRUE(decoded.transcriptTail);
    EXPECT_EQ(decoded.transcriptTail->size(), 20000);

    // value() hands back a copy, so the longer array has to be inserted again. The good entries
    // run from 0 to 19999, which puts the bad one at 20000 in the message.
    QJsonArray tail = session.value(u"transcript_tail"_s).toArray();
    tail.append(QJsonObject {{u"seq"_s, u"last"_s}});
    session.insert(u"transcript_tail"_s, tail);
    EXPECT_EQ(failureOf<CoachSession>(compact(session)), u"transcript_tail.20000.seq is not Int"_s);
}

TEST(CoachBadInput, ALongCueTextComesThroughWhole)
{
    // A letter outside ASCII: it takes two bytes in UTF-8, so the body is about 200,000 bytes
    // long.
    const QString text(100000, u'ש');
    const CoachSegmentReply reply = decodeReply<CoachSegmentReply>(
        compact({{u"seq"_s, 1}, {u"cue"_s, QJsonObject {{u"text"_s, text}}}}));
    ASSERT_TRUE(reply.cue);
    EXPECT_EQ(reply.cue->text, text);
}

TEST(CoachBadInput, APageOfTenThousandRepliesDecodesOrFailsWhole)
{
    QJsonArray replies;
    for (int i = 0; i < 10000; ++i)
        replies.append(QJsonObject {{u"seq"_s, i + 1}, {u"cue"_s, QJsonObject {{u"text"_s, u"Ask why"_s}}}});
    const CoachResponses page
        = decodeReply<CoachResponses>(compact({{u"responses"_s, replies}, {u"cursor"_s, 10000}}));
    EXPECT_EQ(page.responses.size(), 10000);
    // The path counts from 0, so the entry with seq 10000 is responses.9999. One bad entry fails
    // the page, though 9,999 are good.
    replies.replace(9999, QJsonObject {{u"seq"_s, 10000}, {u"cue"_s, QJsonObject {{u"text"_s, 5}}}});
    EXPECT_EQ(failureOf<CoachResponses>(compact({{u"responses"_s, replies}, {u"cursor"_s, 10000}})),
        u"responses.9999.cue.text is not String"_s);
}

TEST(CoachBadInput, DeepNestingIsIgnoredOrFailsWithoutACrash)
{
    // Where the 200 arrays stand decides the outcome: under an unknown key they are skipped, for
    // cue an array is no object, and for versions the outermost array is accepted but its first
    // element is again an array, hence versions.0.
    const QByteArray deep = nested(200, "1");
    EXPECT_EQ(failureOf<CoachSegmentReply>(R"({"seq": 1, "extra": )" + deep + "}"), QString());
    EXPECT_EQ(failureOf<CoachSegmentReply>(R"({"cue": )" + deep + "}"), u"cue is not CoachCue"_s);
    EXPECT_EQ(failureOf<CoachSession>(R"({"id": "s1", "versions": )" + deep + "}"),
        u"versions.0 is not CoachVersion"_s);
}

TEST(CoachBadInput, ABodyThatIsNotJsonIsCorrupt)
{
    EXPECT_EQ(failureOf<CoachSession>("<html>502 Bad Gateway</html>"), u"the reply is not JSON"_s);
    EXPECT_EQ(failureOf<CoachResponses>(""), u"the reply is empty"_s);
    EXPECT_EQ(failureOf<CoachSpeechStream::Frame>(R"({"type": "audio")"), u"the reply is not JSON"_s);
}

} // namespace

} // namespace coach_bad_input_test
