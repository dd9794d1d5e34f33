#include <QString>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "chat/timeline/video_links.h"
#include "core/defaults.h"
#include "support/decode_rows.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace video_links_test_file {

namespace {

// Both ids have the eleven characters a link needs, and this one includes the underscore and the
// hyphen, which are allowed. The rows with ten or twelve characters, or with a dot, yield nothing.
const QString one = u"aB3_dE5-gH7"_s;
const QString two = u"Zz9Yy8Xx7Ww"_s;

std::string rowName(const char *name)
{
    return std::string(name);
}

// ---- which videos a text links to

struct IdsCase
{
    const char *name;
    QString text;
    // In order of first appearance, each id once; empty when the text links to no video.
    QStringList ids;
};
class IdsRows : public testing::TestWithParam<IdsCase>
{
};

TEST_P(IdsRows, FindsTheLinkedVideos)
{
    EXPECT_EQ(VideoLinks::ids(GetParam().text), GetParam().ids);
}

// The host is compared without regard to case, the path with it. A short link takes its first path
// segment and ignores the rest, while shorts, embed and live accept nothing after the id. On a
// watch link the first `v` decides: `v=short&v=aB3_dE5-gH7` gives nothing, although the second
// value would do. An address without a scheme is not a link, and in Markdown the target counts,
// not the label.
INSTANTIATE_TEST_SUITE_P(Rows, IdsRows,
    testing::Values(IdsCase {"shortLink", u"Look: https://youtu.be/aB3_dE5-gH7"_s, {one}},
        IdsCase {"shortLinkWww", u"https://www.youtu.be/aB3_dE5-gH7?t=42"_s, {one}},
        IdsCase {"shortLinkExtraPathTakesFirst", u"https://youtu.be/aB3_dE5-gH7/more/parts"_s, {one}},
        IdsCase {"shortLinkWithoutPath", u"https://youtu.be/"_s, {}},
        IdsCase {"watch", u"https://www.youtube.com/watch?v=aB3_dE5-gH7"_s, {one}},
        IdsCase {"watchVAmongOthers", u"https://www.youtube.com/watch?feature=share&v=aB3_dE5-gH7&t=1m5s"_s,
            {one}},
        IdsCase {"watchExtraPathIgnored", u"https://m.youtube.com/watch/later?v=aB3_dE5-gH7"_s, {one}},
        IdsCase {"watchFirstVCounts", u"https://youtube.com/watch?v=short&v=aB3_dE5-gH7"_s, {}},
        IdsCase {"watchWithoutV", u"https://www.youtube.com/watch?list=aB3_dE5-gH7"_s, {}},
        IdsCase {"watchEmptyV", u"https://www.youtube.com/watch?v=&x=1"_s, {}},
        IdsCase {"watchCapitalised", u"https://www.youtube.com/Watch?v=aB3_dE5-gH7"_s, {}},
        IdsCase {"watchTenCharacters", u"https://www.youtube.com/watch?v=aB3_dE5-gH"_s, {}},
        IdsCase {"watchTwelveCharacters", u"https://www.youtube.com/watch?v=aB3_dE5-gH7x"_s, {}},
        IdsCase {"watchForeignCharacter", u"https://www.youtube.com/watch?v=aB3_dE5.gH7"_s, {}},
        IdsCase {"shorts", u"https://www.youtube.com/shorts/aB3_dE5-gH7"_s, {one}},
        IdsCase {"embedWithQuery", u"https://www.youtube.com/embed/aB3_dE5-gH7?start=10"_s, {one}},
        IdsCase {"live", u"https://youtube.com/live/aB3_dE5-gH7"_s, {one}},
        IdsCase {"musicHost", u"https://music.youtube.com/watch?v=aB3_dE5-gH7"_s, {one}},
        IdsCase {"plainHttp", u"http://www.youtube.com/watch?v=aB3_dE5-gH7"_s, {one}},
        IdsCase {"hostInCapitals", u"https://WWW.YouTube.COM/watch?v=aB3_dE5-gH7"_s, {one}},
        IdsCase {"shortsWithExtra", u"https://www.youtube.com/shorts/aB3_dE5-gH7/extra"_s, {}},
        IdsCase {"shortsCapitalised", u"https://www.youtube.com/Shorts/aB3_dE5-gH7"_s, {}},
        IdsCase {"otherPathWord", u"https://www.youtube.com/v/aB3_dE5-gH7"_s, {}},
        IdsCase {"webHostWithoutPath", u"https://www.youtube.com/"_s, {}},
        IdsCase {"hostNotListed", u"https://gaming.youtube.com/watch?v=aB3_dE5-gH7"_s, {}},
        IdsCase {"lookalikeHost", u"https://youtube.com.example.org/watch?v=aB3_dE5-gH7"_s, {}},
        IdsCase {"plainTextNoLink", u"youtu.be/aB3_dE5-gH7 and www.youtube.com/watch?v=Zz9Yy8Xx7Ww"_s, {}},
        IdsCase {"markdownLink", u"See [the roof video](https://youtu.be/aB3_dE5-gH7) first."_s, {one}},
        IdsCase {"markdownLabelLooksLikeOther",
            u"[https://youtu.be/Zz9Yy8Xx7Ww](https://www.youtube.com/shorts/aB3_dE5-gH7)"_s, {one}},
        IdsCase {"anchorTag", u"<a href=\"https://www.youtube.com/watch?v=aB3_dE5-gH7\">watch</a>"_s, {one}},
        IdsCase {"sameVideoTwice",
            u"https://youtu.be/aB3_dE5-gH7 or https://www.youtube.com/watch?v=aB3_dE5-gH7"_s, {one}},
        IdsCase {"orderOfFirstAppearance",
            u"https://youtu.be/Zz9Yy8Xx7Ww then https://youtu.be/aB3_dE5-gH7 then https://youtu.be/Zz9Yy8Xx7Ww"_s,
            {two, one}},
        IdsCase {"mailAddress", u"mailto:aB3_dE5-gH7@youtube.com"_s, {}}, IdsCase {"emptyText", u""_s, {}}),
    [](const auto &row) { return rowName(row.param.name); });

// ---- addresses

struct AddressCase
{
    const char *name;
    QString watch; // the stored settings; empty: not set
    QString embed;
    QString thumbnail;
    QString id;
    QByteArray watchAddress; // empty: none
    QByteArray embedAddress;
    QByteArray thumbnailAddress;
};
class AddressRows : public testing::TestWithParam<AddressCase>
{
protected:
    // A setting left behind would change the default addresses that later tests expect.
    void TearDown() override
    {
        for (QStringView key : {VideoLinks::watchKey, VideoLinks::embedKey, VideoLinks::thumbnailKey})
            Defaults::remove(key.toString());
    }
};

TEST_P(AddressRows, BuildsFromTheSettings)
{
    const AddressCase &row = GetParam();
    // An empty value removes the key instead of storing an empty string, so the default rows test
    // a setting that is absent.
    const auto store = [](QStringView key, const QString &value) {
        if (value.isEmpty())
            Defaults::remove(key.toString());
        else
            Defaults::set(key.toString(), value);
    };
    store(VideoLinks::watchKey, row.watch);
    store(VideoLinks::embedKey, row.embed);
    store(VideoLinks::thumbnailKey, row.thumbnail);
    // An empty QUrl encodes to an empty byte array, so the same comparison also covers ids that
    // are refused.
    EXPECT_EQ(VideoLinks::watchAddress(row.id).toEncoded(), row.watchAddress);
    EXPECT_EQ(VideoLinks::embedAddress(row.id).toEncoded(), row.embedAddress);
    EXPECT_EQ(VideoLinks::thumbnailAddress(row.id).toEncoded(), row.thumbnailAddress);
}

INSTANTIATE_TEST_SUITE_P(Rows, AddressRows,
    testing::Values(
        AddressCase {"defaults", {}, {}, {}, one, "https://www.youtube.com/watch?v=aB3_dE5-gH7",
            "https://www.youtube.com/embed/aB3_dE5-gH7", "https://i.ytimg.com/vi/aB3_dE5-gH7/hqdefault.jpg"},
        AddressCase {"localService", u"http://127.0.0.1:8123"_s, u"http://127.0.0.1:8124/"_s,
            u"http://127.0.0.1:8125"_s, one, "http://127.0.0.1:8123/watch?v=aB3_dE5-gH7",
            "http://127.0.0.1:8124/embed/aB3_dE5-gH7", "http://127.0.0.1:8125/vi/aB3_dE5-gH7/hqdefault.jpg"},
        AddressCase {"pathPrefixKept", u"https://mirror.example/yt/"_s, u"https://mirror.example/yt"_s,
            u"https://img.example/thumbs//"_s, one, "https://mirror.example/yt/watch?v=aB3_dE5-gH7",
            "https://mirror.example/yt/embed/aB3_dE5-gH7",
            "https://img.example/thumbs/vi/aB3_dE5-gH7/hqdefault.jpg"},
        AddressCase {"unusableSettingsFallBack", u"ftp://files.example"_s, u"not an address"_s,
            u"https://img.example/?size=big"_s, one, "https://www.youtube.com/watch?v=aB3_dE5-gH7",
            "https://www.youtube.com/embed/aB3_dE5-gH7", "https://i.ytimg.com/vi/aB3_dE5-gH7/hqdefault.jpg"},
        // Another caller's id stays inside its own segment or query item.
        AddressCase {"idWithSeparators", {}, {}, {}, u"a/../b?c#d&v=e"_s,
            "https://www.youtube.com/watch?v=a%2F..%2Fb%3Fc%23d%26v%3De",
            "https://www.youtube.com/embed/a%2F..%2Fb%3Fc%23d%26v%3De",
            "https://i.ytimg.com/vi/a%2F..%2Fb%3Fc%23d%26v%3De/hqdefault.jpg"},
        AddressCase {"dotDotRefused", {}, {}, {}, u".."_s, {}, {}, {}},
        AddressCase {"emptyRefused", {}, {}, {}, u""_s, {}, {}, {}}),
    [](const auto &row) { return rowName(row.param.name); });

// The player address is the embed address with two query items added, so it follows the same
// setting.
TEST(PlayerAddress, AsksForInlinePlayAtOnce)
{
    Defaults::set(VideoLinks::embedKey.toString(), u"http://127.0.0.1:9000"_s);
    EXPECT_EQ(VideoLinks::playerAddress(one).toEncoded(),
        "http://127.0.0.1:9000/embed/aB3_dE5-gH7?playsinline=1&autoplay=1");
    // Clears the setting for later tests, as there is no fixture to do it, and lets the next check
    // see the default. The check before it is an EXPECT, so this line runs even when that one
    // fails.
    Defaults::remove(VideoLinks::embedKey.toString());
    EXPECT_EQ(VideoLinks::playerAddress(one).toEncoded(),
        "https://www.youtube.com/embed/aB3_dE5-gH7?playsinline=1&autoplay=1");
    // A refused id must give a wholly empty address, not one made of the query alone.
    EXPECT_TRUE(VideoLinks::playerAddress(u"."_s).isEmpty());
}

struct ShortsCase
{
    const char *name;
    QString watch; // the stored setting; empty: not set
    QString id;
    QByteArray expected; // empty: no address
};
class ShortsRows : public testing::TestWithParam<ShortsCase>
{
protected:
    void TearDown() override { Defaults::remove(VideoLinks::watchKey.toString()); }
};

TEST_P(ShortsRows, LivesOnTheWatchHost)
{
    const ShortsCase &row = GetParam();
    if (row.watch.isEmpty())
        Defaults::remove(VideoLinks::watchKey.toString());
    else
        Defaults::set(VideoLinks::watchKey.toString(), row.watch);
    EXPECT_EQ(VideoLinks::shortsAddress(row.id).toEncoded(), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, ShortsRows,
    testing::Values(ShortsCase {"defaults", {}, one, "https://www.youtube.com/shorts/aB3_dE5-gH7"},
        ShortsCase {"mirrorWithPrefix", u"https://mirror.example/yt/"_s, one,
            "https://mirror.example/yt/shorts/aB3_dE5-gH7"},
        ShortsCase {
            "idWithSeparators", {}, u"a/../b?c#d"_s, "https://www.youtube.com/shorts/a%2F..%2Fb%3Fc%23d"},
        ShortsCase {"dotDotRefused", {}, u".."_s, {}}, ShortsCase {"emptyRefused", {}, u""_s, {}}),
    [](const auto &row) { return rowName(row.param.name); });

// ---- the preview record

using PreviewCase = DecodeCase<VideoLinks::Preview>;
// A row expects either an error text or a decoded value that its function checks; the other one is
// left empty.
class PreviewDecode : public testing::TestWithParam<PreviewCase>
{
};

TEST_P(PreviewDecode, DecodesOrFails)
{
    checkDecodeRow(GetParam());
}

// Both fields are required and must be strings, but an empty author is valid: a missing channel is
// an error, an empty one is not. Unknown fields such as `views` are ignored. Missing, null and
// wrongly typed values each have their own message.
INSTANTIATE_TEST_SUITE_P(Rows, PreviewDecode,
    testing::Values(
        PreviewCase {"both",
            R"({"title":"Tile roof in ten minutes","author":"Home Repair Notes","views":12})", {},
            [](const VideoLinks::Preview &preview) {
                // The parentheses around the expected value are needed: the preprocessor does not
                // treat braces as grouping, so the comma inside them would split the macro's
                // arguments.
                EXPECT_EQ(
                    preview, (VideoLinks::Preview {u"Tile roof in ten minutes"_s, u"Home Repair Notes"_s}));
            }},
        PreviewCase {"emptyAuthor", R"({"title":"גג","author":""})", {},
            [](const VideoLinks::Preview &preview) {
                EXPECT_EQ(preview, (VideoLinks::Preview {u"גג"_s, u""_s}));
            }},
        PreviewCase {"missingAuthor", R"({"title":"x"})", u"missing .author"_s, {}},
        PreviewCase {
            "nullAuthor", R"({"title":"x","author":null})", u"author is null, expected String"_s, {}},
        PreviewCase {"missingTitle", R"({"author":"x"})", u"missing .title"_s, {}},
        PreviewCase {"titleNotText", R"({"title":7,"author":"x"})", u"title is not String"_s, {}},
        PreviewCase {"notAnObject", R"(["x","y"])", u"the reply is not an object"_s, {}}),
    [](const auto &row) { return rowName(row.param.name); });

// ---- loading the preview from the service

class PreviewLoad : public StandinTest
{
protected:
    // Gives tests the finished result of the load; an empty optional stands for every kind of
    // failure.
    std::optional<VideoLinks::Preview> load(const QString &id, ChatScope scope = {})
    {
        return run(VideoLinks::loadPreview(id, scope));
    }
};

// The steps build on each other. The first load of `one` succeeds, and that is what a later 502
// can fall back on, while `two` never yields a complete preview. The last argument of 1 limits an
// answer to one request, after which the page set earlier is served again.
TEST_F(PreviewLoad, DecodedReplyIsThePreviewAndEveryFailureIsNone)
{
    signIn();
    standin().setPage(u"webapi/youtube/"_s + one, R"({"title":"How to read a quote","author":"Notes"})");
    EXPECT_EQ(load(one), (VideoLinks::Preview {u"How to read a quote"_s, u"Notes"_s}));

    // The project's chat asks in its own scope.
    EXPECT_EQ(load(one, ChatScope {12}), (VideoLinks::Preview {u"How to read a quote"_s, u"Notes"_s}));
    // The scope travels as a query item, so the path is the same with and without it.
    EXPECT_EQ(standin().last(u"webapi/youtube/"_s + one).queryItem(u"project_id"_s), u"12"_s);

    // The request itself succeeds here; the missing author makes the decoding fail, and the caller
    // sees no difference from a failed request.
    standin().setPage(u"webapi/youtube/"_s + two, R"({"title":"No channel"})");
    EXPECT_EQ(load(two), std::nullopt);

    standin().removePage(u"webapi/youtube/"_s + two);
    EXPECT_EQ(load(two), std::nullopt); // 404

    // Out of reach: a preview seen before comes from the page cache, one never seen is none.
    standin().answer(u"webapi/youtube/"_s + one, 502, "", "text/html", 1);
    EXPECT_EQ(load(one), (VideoLinks::Preview {u"How to read a quote"_s, u"Notes"_s}));
    standin().answer(u"webapi/youtube/"_s + two, 502, "", "text/html", 1);
    EXPECT_EQ(load(two), std::nullopt);
    // A dropped connection brings no status at all and has to end as none too.
    standin().drop(u"webapi/youtube/"_s + two, 1);
    EXPECT_EQ(load(two), std::nullopt);
    // Unlike the 502, a 500 is not treated as out of reach: the result is none even though this
    // preview was loaded before.
    standin().answer(u"webapi/youtube/"_s + one, 500, R"({"error":"broken"})", "application/json", 1);
    EXPECT_EQ(load(one), std::nullopt);

    // Without a session even a known preview is not given. This comes last because the steps
    // before it need the sign-in.
    session().cookie.clear();
    EXPECT_EQ(load(one), std::nullopt);
}

// The slash in `a/b` must reach the service as `%2F`; unescaped, it would ask for a different path
// and miss the page set here.
TEST_F(PreviewLoad, IdIsOneSegmentOfThePath)
{
    signIn();
    standin().setPage(u"webapi/youtube/a%2Fb"_s, R"({"title":"kept in its segment","author":""})");
    EXPECT_EQ(load(u"a/b"_s), (VideoLinks::Preview {u"kept in its segment"_s, u""_s}));
    // Encoding leaves `..` unchanged, so no path is built for it, and loading it ends as none.
    EXPECT_EQ(VideoLinks::previewPath(u".."_s, {}), std::nullopt);
    EXPECT_EQ(load(u".."_s), std::nullopt);
    // The refused id must not turn into a request for the bare folder either.
    EXPECT_EQ(standin().count(u"webapi/youtube"_s), 0);
}

} // namespace

} // namespace video_links_test_file
