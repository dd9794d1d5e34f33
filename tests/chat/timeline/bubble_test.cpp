/*
 * Checks what a Bubble shows for a chat message, its pending turn and the owner flag, by calling
 * sections() and comparing the result with expected values. Small builders make the messages, and
 * withAttachments, withVoice and withKind take one by value and return it changed, so the table
 * rows can nest them. One parameterized test runs every table row; the tests after it cover file
 * details, upload bars, equality, local days and the telegram mark. Each Bubble is built straight
 * from values, with no store behind it.
 */
#include <QString>

#include <gtest/gtest.h>

#include "chat/timeline/bubble.h"

using namespace Qt::StringLiterals;

namespace bubble_test_file {

namespace {

ChatMessage message(qint64 seq, QString role, QString text)
{
    ChatMessage made;
    made.seq = seq;
    made.role = std::move(role);
    made.text = std::move(text);
    return made;
}

// An empty name or mime leaves that field as ChatAttachment makes it, so an entry can carry an id
// and nothing else.
ChatAttachment attachment(QString id, QString name = {}, QString mime = {}, std::optional<qint64> size = {})
{
    ChatAttachment made;
    made.fileId = std::move(id);
    if (!name.isEmpty())
        made.name = std::move(name);
    if (!mime.isEmpty())
        made.mime = std::move(mime);
    made.size = size;
    return made;
}

// Keeps the order of the sections, so a comparison with a list checks the sorting of the files as
// well as which ones are there.
QStringList remoteIds(const Bubble::Sections &sections)
{
    QStringList ids;
    for (const RemoteImage::Source &source : sections.remote)
        ids.append(source.fileID);
    return ids;
}

// The rows fill this struct by position, and the defaults stand for "not shown", so a row stops at
// the last value that differs. A field added in the middle would shift the values of the rows
// after it; new ones belong at the end.
struct SectionCase
{
    const char *name;
    ChatMessage message;
    ChatStore::PendingTurn pending = {};
    bool owner = false;
    // No value means the bubble has no text section at all, which is not the same as an empty
    // text.
    std::optional<QString> text = {};
    QStringList remote = {};
    bool status = false;
    bool listen = false;
    bool error = false;
    bool routeVote = false;
    QStringList videos = {};
    // A number here, although the message holds its taskNo as a string: "12" is expected to come
    // out as 12.
    std::optional<qint64> task = {};
};

class BubbleSections : public testing::TestWithParam<SectionCase>
{
};

TEST_P(BubbleSections, ShowsWhatTheMessageHolds)
{
    const SectionCase &c = GetParam();
    // EXPECT is used for each section, so one run of a failing row names all the sections that
    // differ.
    const Bubble::Sections sections = Bubble(c.message, c.pending, 1).sections(c.owner);
    EXPECT_EQ(sections.text, c.text);
    EXPECT_EQ(remoteIds(sections), c.remote);
    EXPECT_EQ(sections.status, c.status);
    EXPECT_EQ(sections.listen, c.listen);
    EXPECT_EQ(sections.error, c.error);
    EXPECT_EQ(sections.routeVote, c.routeVote);
    EXPECT_EQ(sections.videos, c.videos);
    EXPECT_EQ(sections.task, c.task);
}

ChatMessage withAttachments(ChatMessage made, QList<ChatAttachment> attachments)
{
    made.attachments = std::move(attachments);
    return made;
}

ChatMessage withVoice(ChatMessage made, QString voice)
{
    made.voiceFile = std::move(voice);
    return made;
}

ChatMessage withKind(ChatMessage made, QString kind, QString task = {})
{
    made.kind = std::move(kind);
    if (!task.isEmpty())
        made.taskNo = std::move(task);
    return made;
}

// The rows expect the card's video id to be the part after the last slash.
const QString video = u"https://youtu.be/dQw4w9WgXcQ"_s;
// One id of 81 characters: the row that wraps it in a marker expects the marker to stay in the
// text as it stands, with no file made of it.
const QString eightyOne(81, u'a');

// Listening needs something to play: a lone marker leaves no text and no listen flag, but a voice
// file brings the flag back. Markers b, a, b give the files a, b once each, and the text left over
// is trimmed from "b " to "b". A user's message with seq 0 has a status and no listen flag, and
// with seq 7 the reverse. An error keeps its text but loses video, task and listen, and an audio
// attachment turns listen off although there is text.
INSTANTIATE_TEST_SUITE_P(Bubbles, BubbleSections,
    testing::Values(
        SectionCase {"markerOnlyIsOneFileAndNoText",
            withAttachments(message(4, u"assistant"_s, u"[attachment: f1]"_s), {attachment(u"f1"_s)}), {},
            false, std::nullopt, {u"f1"_s}},
        SectionCase {"markerOnlyWithVoiceListens",
            withVoice(
                withAttachments(message(4, u"assistant"_s, u"[attachment: f1]"_s), {attachment(u"f1"_s)}),
                u"v.ogg"_s),
            {}, false, std::nullopt, {u"f1"_s}, false, true},
        SectionCase {"filesAscendingOnceEach",
            message(4, u"assistant"_s, u"b [attachment:b] [attachment:a] [attachment:b]"_s), {}, false,
            u"b"_s, {u"a"_s, u"b"_s}, false, true},
        SectionCase {"markerOf81IsText", message(4, u"assistant"_s, u"[attachment:"_s + eightyOne + u"]"_s),
            {}, false, u"[attachment:"_s + eightyOne + u"]"_s, {}, false, true},
        SectionCase {"attachmentsWithoutMarkerTrim",
            withAttachments(message(4, u"assistant"_s, u"  here  \n"_s), {attachment(u"z"_s)}), {}, false,
            u"here"_s, {u"z"_s}, false, true},
        SectionCase {"ownUnconfirmedHasStatusNoListen", message(0, u"user"_s, u"hi"_s), {}, false, u"hi"_s,
            {}, true, false},
        SectionCase {"ownConfirmedListensNoStatus", message(7, u"user"_s, u"hi"_s), {}, false, u"hi"_s, {},
            false, true},
        SectionCase {"agentErrorPinkNoVideoTaskOrListen",
            withKind(message(9, u"assistant"_s, u"failed "_s + video), u"error"_s, u"12"_s), {}, false,
            u"failed "_s + video, {}, false, false, true},
        SectionCase {"agentVideoAndTask",
            withKind(message(9, u"assistant"_s, u"see "_s + video), u"text"_s, u"12"_s), {}, false,
            u"see "_s + video, {}, false, true, false, false, {u"dQw4w9WgXcQ"_s}, 12},
        SectionCase {
            "ownVideoLinkMakesNoCard", message(9, u"user"_s, video), {}, false, video, {}, false, true},
        SectionCase {"routeCardForNonOwnerIsTextOnly", message(9, u"assistant"_s, u"\U0001F9ED route"_s), {},
            false, u"\U0001F9ED route"_s, {}, false, true},
        SectionCase {"routeCardForOwnerRates", message(9, u"assistant"_s, u"\U0001F9ED route"_s), {}, true,
            u"\U0001F9ED route"_s, {}, false, true, false, true},
        SectionCase {"audioAttachmentPlaysInItsChip",
            withAttachments(
                message(9, u"assistant"_s, u"a note"_s), {attachment(u"au"_s, u"n.ogg"_s, u"audio/ogg"_s)}),
            {}, false, u"a note"_s, {u"au"_s}, false, false}),
    [](const auto &row) { return std::string(row.param.name); });

// Two entries share the id x, and the first one wins: report.pdf is expected, not later.txt. The
// id y appears in a marker only.
TEST(Bubble, AFileTakesNameTypeAndSizeFromTheFirstEntryOfItsId)
{
    const ChatMessage made = withAttachments(message(3, u"assistant"_s, u"[attachment:x] [attachment:y]"_s),
        {attachment(u"x"_s, u"report.pdf"_s, u"application/pdf"_s, 1200),
            attachment(u"x"_s, u"later.txt"_s)});
    const Bubble::Sections sections = Bubble(made, {}, 1).sections(false);
    // Fatal on a wrong count, since the lines below index both files.
    ASSERT_EQ(sections.remote.size(), 2);
    EXPECT_EQ(sections.remote[0].label, u"report.pdf"_s);
    EXPECT_EQ(sections.remote[0].mime, u"application/pdf"_s);
    EXPECT_EQ(sections.remote[0].size, 1200);
    // An id no entry describes is still shown, with nothing known of it.
    EXPECT_EQ(sections.remote[1], (RemoteImage::Source {u"y"_s, {}, {}, std::nullopt, std::nullopt}));
}

TEST(Bubble, LocalFilesShowTheirBarsOnlyWhileTheTurnHasNotFailed)
{
    ChatStore::PendingTurn turn;
    // Only file a has an entry in uploads, so a bar is expected for a and none for b, though both
    // are listed.
    turn.files = {ChatOutbox::File {u"a"_s, u"a.png"_s, u"image/png"_s, {}},
        ChatOutbox::File {u"b"_s, u"b.pdf"_s, u"application/pdf"_s, u"srv"_s}};
    turn.uploads = {{u"a"_s, u"t-a"_s}};
    turn.voiceUpload = u"t-voice"_s;
    const ChatMessage made = message(0, u"user"_s, u"files"_s);

    Bubble::Sections sections = Bubble(made, turn, 1).sections(false);
    ASSERT_EQ(sections.local.size(), 2);
    EXPECT_EQ(sections.local[0].upload, u"t-a"_s);
    EXPECT_EQ(sections.local[1].upload, std::nullopt);
    EXPECT_EQ(sections.voiceUpload, u"t-voice"_s);

    // Processing alone takes the voice bar away, with voiceUpload still set in the turn.
    turn.processing = true;
    EXPECT_EQ(Bubble(made, turn, 1).sections(false).voiceUpload, std::nullopt);

    // Set back first, so that the error is the only thing left that can remove the bars.
    turn.processing = false;
    turn.error = u"refused"_s;
    sections = Bubble(made, turn, 1).sections(false);
    // A failed turn loses its bars, not its files.
    EXPECT_EQ(sections.local.size(), 2);
    EXPECT_EQ(sections.local[0].upload, std::nullopt);
    EXPECT_EQ(sections.voiceUpload, std::nullopt);
}

TEST(Bubble, ValuesDifferByMessagePendingStateAndDayOnly)
{
    const ChatMessage made = message(3, u"assistant"_s, u"x"_s);
    EXPECT_EQ(Bubble(made, {}, 10), Bubble(made, {}, 10));
    EXPECT_NE(Bubble(made, {}, 10), Bubble(made, {}, 11));
    ChatStore::PendingTurn failed;
    failed.error = u"e"_s;
    EXPECT_NE(Bubble(made, {}, 10), Bubble(made, failed, 10));

    // Local days: the zone's offset moves midnight; a moment before 1970 is the day before.
    EXPECT_EQ(Bubble::dayOf(86399, 0), 0);
    // 86399 + 3600 = 89999 seconds, which is past 86400 and so falls on day 1.
    EXPECT_EQ(Bubble::dayOf(86399, 3600), 1);
    // The division has to round down: plain integer division of -1 by 86400 gives 0, which would
    // put this moment on the same day as the one after 1970 began.
    EXPECT_EQ(Bubble::dayOf(-1, 0), -1);
}

TEST(Bubble, TelegramMessagesCarryTheMark)
{
    ChatMessage made = message(3, u"user"_s, u"x"_s);
    EXPECT_FALSE(Bubble(made, {}, 1).sections(false).telegram);
    made.source = u"telegram"_s;
    EXPECT_TRUE(Bubble(made, {}, 1).sections(false).telegram);
}

} // namespace

} // namespace bubble_test_file
