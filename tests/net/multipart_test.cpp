#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "net/api.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace {

struct Receipt
{
    QString method;
    QString body;
    QMap<QString, QString> headers;
    static constexpr const char *decodeName = "Receipt";
    static Receipt decode(const Json &json)
    {
        Fields<Receipt> f(json);
        return {f.lax<QString>(u"method"_s), f.lax<QString>(u"body"_s),
            f.lax<QMap<QString, QString>>(u"headers"_s)};
    }
};

TEST(Multipart, BodyLayoutIsExact)
{
    // The directory is dropped from the file name, and the quote, CR and LF each become an
    // underscore. Left in, the quote would end the name early and the line break would start a
    // header of its own.
    const QByteArray body = API::multipartBody(
        u"qvp-B"_s, u"file"_s, "DATA", u"/home/u/a\"b\r\nc.png"_s, u"image/png"_s, {{u"kind"_s, u"photo"_s}});
    EXPECT_EQ(body,
        "--qvp-B\r\n"
        "Content-Disposition: form-data; name=\"kind\"\r\n\r\n"
        "photo\r\n"
        "--qvp-B\r\n"
        "Content-Disposition: form-data; name=\"file\"; filename=\"a_b__c.png\"\r\n"
        "Content-Type: image/png\r\n\r\n"
        "DATA"
        "\r\n--qvp-B--\r\n");
    // An empty file still gets its part: the blank line after the headers is followed directly by
    // the line break that belongs to the closing boundary.
    EXPECT_EQ(API::multipartBody(u"qvp-B"_s, u"audio"_s, "", u"note.wav"_s, u"audio/wav"_s, {}),
        "--qvp-B\r\nContent-Disposition: form-data; name=\"audio\"; filename=\"note.wav\"\r\n"
        "Content-Type: audio/wav\r\n\r\n\r\n--qvp-B--\r\n");
}

using Upload = StandinTest;

TEST_F(Upload, SendsTheBoundaryItDeclaresAndAFreshOneEachTime)
{
    signIn();
    QStringList boundaries;
    for (int i = 0; i < 2; ++i) {
        const auto receipt = std::static_pointer_cast<const Receipt>(run(API::upload(u"webapi/echo"_s,
            u"file"_s, "bytes", u"a.txt"_s, u"text/plain"_s, {}, std::nullopt, {}, Decoder::of<Receipt>())));
        const QString type = receipt->headers.value(u"content-type"_s);
        // Anchored at both ends, so nothing may follow the boundary; its 36 characters are as long
        // as a UUID without braces.
        const QRegularExpression declared(u"^multipart/form-data; boundary=(qvp-[0-9A-F-]{36})$"_s);
        const auto match = declared.match(type);
        ASSERT_TRUE(match.hasMatch()) << type.toStdString();
        boundaries << match.captured(1);
        // A receiver splits the body at the declared boundary, so that very string has to open and
        // close it.
        EXPECT_TRUE(receipt->body.startsWith(u"--"_s + match.captured(1) + u"\r\n"_s));
        EXPECT_TRUE(receipt->body.endsWith(u"\r\n--"_s + match.captured(1) + u"--\r\n"_s));
    }
    EXPECT_NE(boundaries[0], boundaries[1]);
}

TEST_F(Upload, CookieRules)
{
    // Without a given cookie the session's is required, and nothing is sent without one.
    EXPECT_THROW(run(API::upload(u"webapi/echo"_s, u"f"_s, "x", u"a"_s, u"text/plain"_s, {}, std::nullopt, {},
                     Decoder::of<QJsonValue>())),
        API::Unauthorized);
    // Both uploads here throw the same type; only the count shows that this one was refused before
    // a request went out.
    EXPECT_EQ(standin().count(u"webapi/echo"_s), 0);
    // A given cookie is sent as it is, even an empty one.
    EXPECT_THROW(run(API::upload(u"webapi/echo"_s, u"f"_s, "x", u"a"_s, u"text/plain"_s, {}, QString(), {},
                     Decoder::of<QJsonValue>())),
        API::Unauthorized);
    // QString() still fills the optional, unlike nullopt, so the header goes out with the name and
    // no value.
    EXPECT_EQ(standin().last(u"webapi/echo"_s).header("Cookie"), "qv_web_session=");
}

TEST_F(Upload, ServiceRefusalAndOddRepliesReachTheCaller)
{
    signIn();
    standin().answer(u"webapi/upload"_s, 413, R"({"detail":"File too large"})", "application/json", 1);
    try {
        run(API::upload(u"webapi/upload"_s, u"file"_s, "x", u"a"_s, u"text/plain"_s, {}, std::nullopt, {},
            Decoder::of<Receipt>()));
        FAIL() << "no failure";
    } catch (const API::Failed &failed) {
        EXPECT_EQ(failed.status, 413);
        EXPECT_EQ(failed.text(), u"File too large"_s);
    }
    // Valid JSON with a success status, but an array where the record needs an object: a decoding
    // error, not API::Failed.
    standin().answer(u"webapi/upload"_s, 200, "[]", "application/json", 1);
    EXPECT_THROW(run(API::upload(u"webapi/upload"_s, u"file"_s, "x", u"a"_s, u"text/plain"_s, {},
                     std::nullopt, {}, Decoder::of<Receipt>())),
        Decode::Error);
}

} // namespace
