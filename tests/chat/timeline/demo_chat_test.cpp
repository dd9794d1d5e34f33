#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "chat/store/attachment_marker.h"
#include "chat/timeline/video_links.h"
#include "core/chat_records.h"
#include "core/decode.h"
#include "core/markup.h"
#include "standin/chat/chat_state.h"
#include "standin/chat/video_routes.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace demo_chat_test_file {

namespace {

const QString owner = u"demo"_s;
// About what the chat shows when it opens on its end.
constexpr qsizetype onScreen = 40;

// The owner's main chat as the demo seeds it, decoded as the client decodes it.
class DemoChat : public StandinTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, since adding routes and signing in both go through what it
        // provides. In the next line the name before the double colon is looked up among
        // namespaces and types only, so the member function standin() does not hide the namespace.
        StandinTest::SetUp();
        standin::videoRoutes(standin()); // registering twice replaces the route: harmless
        signIn(owner);
    }

    // Takes the messages from the state without a request, so neither paging nor sign-in bears on
    // the result; only the decoding is the client's.
    QList<ChatMessage> mainChat()
    {
        QList<ChatMessage> messages;
        for (const QJsonObject &object :
            standin().state<ChatState>().messages(owner, ChatState::mainChat.toString()))
            messages.append(ChatMessage::decode(Json(object)));
        return messages;
    }

    struct Answer
    {
        int status = 0;
        QByteArray type;
        QByteArray body;
    };

    // A plain GET as the owner, or as nobody.
    Answer get(const QString &path, bool signedIn = true)
    {
        QNetworkRequest request(QUrl(standin().base().toString() + u'/' + path));
        if (signedIn)
            request.setRawHeader("Cookie", "qv_web_session=" + session().cookie.toLatin1());
        // Owning the reply frees it on return, after the answer has been built from it; otherwise
        // it would stay with the manager until the fixture ends.
        std::unique_ptr<QNetworkReply> reply(m_network.get(request));
        EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); })) << "no reply within the deadline";
        // Without an HTTP reply the status attribute is an invalid variant, which toInt() turns
        // into 0, so a timeout also fails a comparison with 200 or 404.
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->readAll()};
    }

private:
    QNetworkAccessManager m_network;
};

// A message without an attachment list reads as one with an empty list, so callers need no check
// of their own.
QList<ChatAttachment> filesOf(const ChatMessage &message)
{
    return message.attachments.value_or(QList<ChatAttachment>());
}

bool anyFile(const ChatMessage &message, const std::function<bool(const QString &mime)> &test)
{
    // Kept in a local so that begin() and end() belong to the same list; filesOf() returns a new
    // one for each call.
    const QList<ChatAttachment> files = filesOf(message);
    return std::any_of(files.begin(), files.end(),
        [&](const ChatAttachment &file) { return test(file.mime.value_or(QString())); });
}

bool agentText(const ChatMessage &message)
{
    return message.role == u"assistant"_s && message.kind == u"text"_s && !message.isRouteCard();
}

// One character of the script is enough. Each UTF-16 unit is judged alone, which does for
// Cyrillic.
bool hasScript(const QString &text, QChar::Script script)
{
    return std::any_of(text.begin(), text.end(), [script](QChar c) { return c.script() == script; });
}

// Text, a table, then text again.
bool tableBetweenParagraphs(const QString &text)
{
    const QList<Markup::Piece> pieces = Markup::pieces(text);
    // Starting at 1 and stopping before the last piece keeps both neighbours in range; fewer than
    // three pieces give false at once. Text "a", a table and text "b" pass, but with a blank last
    // text they do not.
    for (qsizetype i = 1; i + 1 < pieces.size(); ++i) {
        if (pieces[i].kind == Markup::Piece::Kind::Table && pieces[i - 1].kind == Markup::Piece::Kind::Text
            && pieces[i + 1].kind == Markup::Piece::Kind::Text && !pieces[i - 1].text.trimmed().isEmpty()
            && !pieces[i + 1].text.trimmed().isEmpty())
            return true;
    }
    return false;
}

// A short link and a watch link among the text's links to videos.
bool linksBothVideoForms(const QString &text)
{
    // The two flags may be set by different runs, in either order. Each run must also yield
    // exactly one video id, so a bare youtu.be address or a /watch path without a video does not
    // count.
    bool shortLink = false, watch = false;
    for (const Markup::Run &run : Markup::attributed(text).runs) {
        shortLink |= run.link.host() == u"youtu.be"_s && VideoLinks::ids(run.link.toString()).size() == 1;
        watch |= run.link.path() == u"/watch"_s && VideoLinks::ids(run.link.toString()).size() == 1;
    }
    return shortLink && watch;
}

struct Kind
{
    const char *name;
    std::function<bool(const ChatMessage &)> holds;
};

TEST_F(DemoChat, EveryKindOfMessageIsOnScreenWhenTheChatOpens)
{
    const QList<ChatMessage> all = mainChat();
    // Keeps the start of the slice from going negative: with 55 messages it starts at index 15 and
    // leaves the last 40.
    ASSERT_GE(all.size(), onScreen);
    const QList<ChatMessage> last = all.mid(all.size() - onScreen);

    // Each entry must hold for at least one of the last messages, and one message may satisfy
    // several entries. The name serves only the failure text.
    const QList<Kind> kinds {
        {"replyQuote", [](const ChatMessage &m) { return !m.replyToText.value_or(QString()).isEmpty(); }},
        {"taskAnswer", [](const ChatMessage &m) { return m.taskNumber().has_value(); }},
        {"tableBetweenParagraphs",
            [](const ChatMessage &m) { return agentText(m) && tableBetweenParagraphs(m.text); }},
        {"hebrewAnswer", [](const ChatMessage &m) { return agentText(m) && Markup::lean(m.text) == true; }},
        {"russianAnswer",
            [](const ChatMessage &m) { return agentText(m) && hasScript(m.text, QChar::Script_Cyrillic); }},
        {"twoPicturesWithMarkers",
            [](const ChatMessage &m) {
                // Both lists are sorted before they are compared, so pictures b, a match markers
                // a, b. Other attachments are passed over, but a marker for one of them would make
                // the lists differ.
                QStringList ids;
                for (const ChatAttachment &file : filesOf(m)) {
                    if (file.mime.value_or(QString()).startsWith(u"image/"_s))
                        ids.append(file.fileId);
                }
                QStringList marked = AttachmentMarker::ids(m.text);
                ids.sort();
                marked.sort();
                return ids.size() == 2 && ids == marked;
            }},
        {"pdf",
            [](const ChatMessage &m) {
                return anyFile(m, [](const QString &mime) { return mime == u"application/pdf"_s; });
            }},
        {"audio",
            [](const ChatMessage &m) {
                return anyFile(m, [](const QString &mime) { return mime.startsWith(u"audio/"_s); });
            }},
        {"twoVideos",
            [](const ChatMessage &m) {
                // Two ids alone could both come from the same form of link, so the last check asks
                // for one of each form.
                return agentText(m) && VideoLinks::ids(m.text).size() == 2 && linksBothVideoForms(m.text);
            }},
        {"routeCard", [](const ChatMessage &m) { return m.isRouteCard(); }},
        {"error", [](const ChatMessage &m) { return m.kind == u"error"_s; }},
        {"telegram", [](const ChatMessage &m) { return m.source == u"telegram"_s; }},
        {"userFile", [](const ChatMessage &m) { return m.role == u"user"_s && !filesOf(m).isEmpty(); }},
    };
    // EXPECT rather than ASSERT, so one run reports every kind that is missing.
    for (const Kind &kind : kinds) {
        EXPECT_TRUE(std::any_of(last.begin(), last.end(), kind.holds))
            << kind.name << " is not among the last " << onScreen << " messages";
    }
}

TEST_F(DemoChat, EveryFileAndVideoTheChatsNameIsServed)
{
    QList<ChatMessage> messages = mainChat();
    for (const qint64 project : {12, 9}) {
        for (const QJsonObject &object :
            standin().state<ChatState>().messages(owner, ChatState::projectChat(project)))
            messages.append(ChatMessage::decode(Json(object)));
    }

    QSet<QString> files;
    QSet<QString> videos;
    for (const ChatMessage &message : messages) {
        for (const ChatAttachment &file : filesOf(message)) {
            // A file named again under the same type is fetched once; under another type it gets a
            // new key and is checked against that type too.
            const QString key = file.fileId + u' ' + file.mime.value_or(QString());
            if (files.contains(key))
                continue;
            files.insert(key);
            const Answer answer = get(u"webapi/files/"_s + file.fileId);
            EXPECT_EQ(answer.status, 200) << file.fileId.toStdString();
            // A prefix is enough because the header may carry parameters: text/plain matches
            // text/plain; charset=utf-8.
            EXPECT_TRUE(answer.type.startsWith(file.mime.value_or(QString()).toLatin1()))
                << file.fileId.toStdString() << " is served as " << answer.type.toStdString();
            // A record without a size becomes -1, which no body can equal, so the size has to be
            // stated.
            EXPECT_EQ(answer.body.size(), file.size.value_or(-1))
                << file.fileId.toStdString() << " has another size";
        }
        for (const QString &id : VideoLinks::ids(message.text))
            videos.insert(id);
    }
    // With nothing collected the loops would pass without checking anything. The videos need
    // ASSERT because the last lines dereference begin(), which an empty set does not allow.
    EXPECT_FALSE(files.isEmpty());
    ASSERT_FALSE(videos.isEmpty());

    for (const QString &id : videos) {
        EXPECT_EQ(get(u"webapi/youtube/"_s + id).status, 200) << id.toStdString();
        // The picture host takes no sign-in and answers a real JPEG of the host's size.
        const Answer picture = get(u"vi/"_s + id + u"/hqdefault.jpg"_s, false);
        EXPECT_EQ(picture.status, 200) << id.toStdString();
        EXPECT_EQ(picture.type, "image/jpeg");
        // QBuffer wants a non-const pointer, but the reader opens the device read-only, so the
        // answer's bytes stay as received.
        QBuffer buffer(const_cast<QByteArray *>(&picture.body));
        QImageReader reader(&buffer);
        // No format is given to the reader, so this one is detected from the bytes, independently
        // of the header compared above.
        EXPECT_EQ(reader.format(), "jpeg") << id.toStdString();
        const QImage image = reader.read();
        // A failed read gives a null image of size 0 by 0, which fails here along with the
        // reader's own error text.
        EXPECT_EQ(image.size(), QSize(480, 360))
            << id.toStdString() << ": " << reader.errorString().toStdString();
    }
    // Which id comes first in the set is unspecified, and it does not matter: each has just been
    // served, so these 404s come from the rest of the path.
    EXPECT_EQ(get(u"vi/"_s + *videos.begin() + u"/other.jpg"_s, false).status, 404);
    EXPECT_EQ(get(u"vi/"_s + *videos.begin(), false).status, 404);
}

} // namespace

} // namespace demo_chat_test_file
