#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "core/clock.h"
#include "kit/skins.h"
#include "net/api.h"
#include "net/app_icon.h"
#include "net/logo_cache.h"
#include "support/colours.h"
#include "support/printers.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace logo_cache_test {

namespace {

// Bytes that do not decode as an image. They are sent with status 404 and with 200, so a verdict
// drawn from the body can be told from one drawn from the status.
const QByteArray errorPage = "<!DOCTYPE html><html><head><title>404 Not Found</title></head>"
                             "<body><h1>Not Found</h1></body></html>";

// Encodes an image of one flat colour in memory, so a single sampled pixel is enough to tell which
// scripted answer was drawn.
QByteArray png(const QColor &colour, QSize size = QSize(32, 32))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The cache lives as long as the process, so every test asks for slugs nobody asked for before.
QString fresh(const QString &stem)
{
    // One counter for all stems: if the first call is for "app" it gives app-1, and a following
    // call for "blip" gives blip-2.
    static int serial = 0;
    return stem + u"-"_s + QString::number(++serial);
}

// The path as the stand-in sees it: without the query.
QString served(const QString &slug)
{
    // Cuts at the first question mark, so logo/app-1.png?v=1 becomes logo/app-1.png. A question
    // mark inside the slug is already %3F by then and does not cut the path short.
    return AppIcon::logoPath(slug).section(u'?', 0, 0);
}

// Rendering with grab() needs no visible window, so this also works on an icon that was never
// shown. The middle is taken from the grabbed image's own size, which holds at any device pixel
// ratio.
QColor centre(QWidget &widget)
{
    const QImage image = widget.grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// --- The logo's path and letter -------------------------------------------------------------

struct PathCase
{
    // Becomes part of the test's name, so it must be unique within its table and made of letters,
    // digits and underscores.
    const char *name;
    QString slug;
    QString path;
    QString letter;
};
using rows::PrintTo; // a failing row prints as its name

class LogoPath : public testing::TestWithParam<PathCase>
{
};

TEST_P(LogoPath, IsOneSegmentAndTheLetterIsItsFirstCharacter)
{
    EXPECT_EQ(AppIcon::logoPath(GetParam().slug), GetParam().path);
    EXPECT_EQ(AppIcon::letter(GetParam().slug), GetParam().letter);
}

// Slashes and question marks are escaped but dots are not, so ".." plus ".png" reads "...png"
// while "../../webapi/me" stays a single segment. The last row's first character takes two UTF-16
// units, so a letter taken as one QChar would be half a character.
INSTANTIATE_TEST_SUITE_P(Slugs, LogoPath,
    testing::Values(PathCase {"plain", u"notion"_s, u"logo/notion.png?v=1"_s, u"N"_s},
        PathCase {"capitals_kept", u"GitHub"_s, u"logo/GitHub.png?v=1"_s, u"G"_s},
        PathCase {"empty", QString(), u"logo/.png?v=1"_s, QString()},
        PathCase {"slash", u"a/b"_s, u"logo/a%2Fb.png?v=1"_s, u"A"_s},
        PathCase {"question_mark", u"a?v=2"_s, u"logo/a%3Fv%3D2.png?v=1"_s, u"A"_s},
        PathCase {"dot_dot", u".."_s, u"logo/...png?v=1"_s, u"."_s},
        PathCase {"climbing", u"../../webapi/me"_s, u"logo/..%2F..%2Fwebapi%2Fme.png?v=1"_s, u"."_s},
        PathCase {"hebrew", u"שלום"_s, u"logo/%D7%A9%D7%9C%D7%95%D7%9D.png?v=1"_s, u"ש"_s},
        PathCase {"outside_the_basic_plane", u"𝒳app"_s, u"logo/%F0%9D%92%B3app.png?v=1"_s, u"𝒳"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// --- What each kind of answer leaves behind -----------------------------------------------

struct AnswerCase
{
    const char *name;
    int status;
    QByteArray body;
    QByteArray type;
    // Whether the body must end up as a logo. It follows the bytes alone: a real image counts even
    // with status 500 and an HTML type, and an empty body does not even with 200 and an image
    // type.
    bool logo;
};
class LogoAnswer : public StandinTest, public testing::WithParamInterface<AnswerCase>
{
};

// Asks twice in a row for the same path. The refusals matter as much as the logos here: a path
// without an image must also be settled by one request.
TEST_P(LogoAnswer, IsFetchedOnceAndRemembered)
{
    const AnswerCase &row = GetParam();
    const QString slug = fresh(u"app"_s);
    standin().answer(served(slug), row.status, row.body, row.type);
    LogoCache &cache = LogoCache::shared();

    const std::optional<QImage> first = run(cache.image(AppIcon::logoPath(slug)));
    const std::optional<QImage> second = run(cache.image(AppIcon::logoPath(slug)));

    EXPECT_EQ(first.has_value(), row.logo);
    EXPECT_EQ(second.has_value(), row.logo);
    // Once a reply has come, a path is either a logo or dead. A fetch that got no reply leaves it
    // neither, as the next group of tests checks.
    EXPECT_EQ(cache.dead(AppIcon::logoPath(slug)), !row.logo);
    EXPECT_EQ(standin().count(served(slug)), 1); // the second answer came from memory
}

INSTANTIATE_TEST_SUITE_P(Answers, LogoAnswer,
    testing::Values(AnswerCase {"error_page_404", 404, errorPage, "text/html", false},
        AnswerCase {"error_page_200", 200, errorPage, "text/html", false},
        AnswerCase {"empty_200", 200, QByteArray(), "image/png", false},
        AnswerCase {"image_200", 200, png(Qt::red), "image/png", true},
        AnswerCase {"image_404", 404, png(Qt::red), "image/png", true},
        AnswerCase {"image_500_called_html", 500, png(Qt::red), "text/html", true}),
    [](const auto &row) { return std::string(row.param.name); });

// --- A fetch that got no answer remembers nothing ------------------------------------------

struct UnansweredCase
{
    const char *name;
    bool dropped; // else held past the time-out
};
class LogoUnanswered : public StandinTest, public testing::WithParamInterface<UnansweredCase>
{
};

// Pins: one network blip used to leave the letter for the rest of the process.
TEST_P(LogoUnanswered, LeavesThePathToBeAskedAgain)
{
    const QString slug = fresh(u"blip"_s);
    const QString path = AppIcon::logoPath(slug);
    if (GetParam().dropped) {
        // Every try: the network stack retries a request whose reused connection closed under
        // it, and that retry must meet the same blip.
        standin().drop(served(slug));
    } else {
        Clock::shared().setDeadlineScale(0.001); // the 60 s time-out passes in 60 ms
        standin().delay(served(slug), 400, 1);
    }
    LogoCache &cache = LogoCache::shared();

    EXPECT_FALSE(run(cache.image(path)).has_value());
    EXPECT_FALSE(cache.dead(path));
    // The network stack may retry a dropped request, so the number of tries is not fixed. It is
    // noted here and the later check counts from it.
    const int asked = standin().count(served(slug));
    EXPECT_GE(asked, 1);

    standin().clearScripts();
    // Back to the full deadline, so the second fetch is not itself cut off after 60 ms.
    Clock::shared().setDeadlineScale(1.0);
    standin().answer(served(slug), 200, png(Qt::blue), "image/png");
    EXPECT_TRUE(run(cache.image(path)).has_value());
    EXPECT_EQ(standin().count(served(slug)), asked + 1) << "asked again, once";
}

INSTANTIATE_TEST_SUITE_P(Failures, LogoUnanswered,
    testing::Values(UnansweredCase {"dropped", true}, UnansweredCase {"timed_out", false}),
    [](const auto &row) { return std::string(row.param.name); });

// --- The cache against the stand-in -----------------------------------------------------------

class LogoCacheTest : public StandinTest
{
};

TEST_F(LogoCacheTest, CapitalsAndLowerCaseAreTwoPaths)
{
    const QString upper = fresh(u"GitHub"_s);
    // Lowering keeps the serial number, so the two paths differ in nothing but case. A cache that
    // folded case would give the second request the first one's logo.
    const QString lower = upper.toLower();
    standin().answer(served(upper), 200, png(Qt::red), "image/png");
    standin().answer(served(lower), 404, errorPage, "text/html");
    LogoCache &cache = LogoCache::shared();

    EXPECT_TRUE(run(cache.image(AppIcon::logoPath(upper))).has_value());
    EXPECT_FALSE(run(cache.image(AppIcon::logoPath(lower))).has_value());
    EXPECT_EQ(standin().count(served(upper)), 1);
    EXPECT_EQ(standin().count(served(lower)), 1);
    // The 404 for the lower-case path must not mark its capitalised twin dead.
    EXPECT_FALSE(cache.dead(AppIcon::logoPath(upper)));
}

TEST_F(LogoCacheTest, EmptySlugAsksForDotPng)
{
    // An empty slug has no room for a serial number, so this path is fixed. No other test here
    // asks the cache for it.
    standin().answer(u"logo/.png"_s, 404, errorPage, "text/html");
    AppIcon icon(QString(), 44);
    icon.show();
    ASSERT_TRUE(waitUntil([] { return LogoCache::shared().dead(u"logo/.png?v=1"_s); }));
    EXPECT_FALSE(icon.hasLogo());
}

struct SegmentCase
{
    const char *name;
    QString suffix;
    QString encoded;
};
class LogoSegment : public StandinTest, public testing::WithParamInterface<SegmentCase>
{
};

TEST_P(LogoSegment, SlugStaysOneSegmentOnTheWire)
{
    const QString slug = fresh(u"odd"_s) + GetParam().suffix;
    // Built from the row's hand-written encoding and not from logoPath(), so the expectation is
    // independent of the code under test. For the slash row a slug such as odd-9/x gives
    // logo/odd-9%2Fx.png.
    const QString seenPath
        = u"logo/"_s + slug.section(GetParam().suffix, 0, 0) + GetParam().encoded + u".png"_s;
    standin().answer(seenPath, 200, png(Qt::green), "image/png");

    EXPECT_TRUE(run(LogoCache::shared().image(AppIcon::logoPath(slug))).has_value());
    ASSERT_EQ(standin().count(seenPath), 1);
    // The query is the app's own v=1, even for the row whose slug contains ?v=2.
    EXPECT_EQ(standin().last(seenPath).query, u"v=1"_s);
}

// An unescaped # would start a URL fragment, which is not sent to a server, so that row would ask
// for a shorter path.
INSTANTIATE_TEST_SUITE_P(Slugs, LogoSegment,
    testing::Values(SegmentCase {"slash", u"/x"_s, u"%2Fx"_s},
        SegmentCase {"question_mark", u"?v=2"_s, u"%3Fv%3D2"_s},
        SegmentCase {"climbing", u"/../../webapi/me"_s, u"%2F..%2F..%2Fwebapi%2Fme"_s},
        SegmentCase {"hash", u"#top"_s, u"%23top"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(LogoCacheTest, CarriesNoCookieAndNotTheAppsUserAgent)
{
    // There has to be a session cookie that could be sent, or its absence from the request would
    // prove nothing.
    signIn();
    const QString slug = fresh(u"public"_s);
    standin().answer(served(slug), 200, png(Qt::red), "image/png");

    ASSERT_TRUE(run(LogoCache::shared().image(AppIcon::logoPath(slug))).has_value());
    const Standin::Seen seen = standin().last(served(slug));
    EXPECT_TRUE(seen.cookie.isEmpty());
    EXPECT_TRUE(seen.header("Cookie").isEmpty());
    EXPECT_NE(QString::fromUtf8(seen.header("User-Agent")), API::userAgent());
}

TEST_F(LogoCacheTest, SimultaneousFirstRequestsBothEndWithTheLogo)
{
    const QString slug = fresh(u"twin"_s);
    standin().answer(served(slug), 200, png(Qt::red), "image/png");
    // Holds the first reply long enough for the second icon to ask while that fetch is still under
    // way. The single request counted at the end shows that both were served by it.
    standin().delay(served(slug), 100, 1);
    AppIcon first(slug, 44);
    AppIcon second(slug, 44);
    first.show();
    second.show();

    ASSERT_TRUE(waitUntil([&] { return first.hasLogo() && second.hasLogo(); }));
    EXPECT_TRUE(nearColour(centre(first), Qt::red, 12));
    EXPECT_TRUE(nearColour(centre(second), Qt::red, 12));
    EXPECT_EQ(standin().count(served(slug)), 1);
}

// Pins: a fetch still under way at the service asked before held every later caller of its path,
// whatever service they asked, until it ended or timed out.
TEST_F(LogoCacheTest, APathIsAskedOfTheServiceInUseNotJoinedToAnotherServicesFetch)
{
    const QString slug = fresh(u"moved"_s);
    const QString path = AppIcon::logoPath(slug);
    standin().answer(served(slug), 200, png(Qt::red), "image/png");
    standin().delay(served(slug), 3'600'000, 1); // held until released
    // A QCoro task starts running when it is called, so the request goes out now although the
    // result is awaited only near the end.
    QCoro::Task<std::optional<QImage>> before = LogoCache::shared().image(path);
    ASSERT_TRUE(waitUntil([&] { return standin().count(served(slug)) == 1; }));

    Standin other;
    ASSERT_NE(other.start(0), 0);
    other.answer(served(slug), 200, png(Qt::blue), "image/png");
    // The same path now belongs to another server. Blue there and red here show which of the two
    // answered.
    API::setBaseForTesting(other.base());
    const std::optional<QImage> there = run(LogoCache::shared().image(path));
    ASSERT_TRUE(there.has_value());
    EXPECT_TRUE(nearColour(there->pixelColor(16, 16), Qt::blue, 12));
    EXPECT_EQ(other.count(served(slug)), 1);

    API::setBaseForTesting(standin().base());
    // Checked while the first fetch is still held: the blue logo is in memory by now, but it must
    // not be found under the first service.
    EXPECT_FALSE(LogoCache::shared().cached(path).has_value())
        << "the other service's logo is not this one's";
    standin().releaseHeld();
    // The held fetch still delivers its own service's red logo after the base moved away and back,
    // and the count below shows it was not sent again.
    const std::optional<QImage> here = run(std::move(before));
    ASSERT_TRUE(here.has_value());
    EXPECT_TRUE(nearColour(here->pixelColor(16, 16), Qt::red, 12));
    EXPECT_EQ(standin().count(served(slug)), 1);
}

// Many first requests of different paths ending together each wake only their own callers.
TEST_F(LogoCacheTest, ManyPathsAtOnceAllSettle)
{
    std::vector<std::unique_ptr<AppIcon>> icons;
    for (int i = 0; i < 12; ++i) {
        const QString slug = fresh(u"crowd"_s);
        // Indices 0, 3, 6 and 9 get the error page and the other eight a logo, so both outcomes
        // settle side by side.
        if (i % 3 == 0)
            standin().answer(served(slug), 404, errorPage, "text/html");
        else
            standin().answer(served(slug), 200, png(Qt::red), "image/png");
        icons.push_back(std::make_unique<AppIcon>(slug, 34));
        icons.back()->show();
    }
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(icons.begin(), icons.end(), [](const auto &icon) {
            // An icon whose path is dead never gets a logo, so waiting for logos alone would run
            // into the time-out.
            return icon->hasLogo() || LogoCache::shared().dead(AppIcon::logoPath(icon->slug()));
        });
    }));
    for (std::size_t i = 0; i < icons.size(); ++i)
        EXPECT_EQ(icons[i]->hasLogo(), i % 3 != 0) << i;
}

// --- Icons that leave before their answer ----------------------------------------------------

struct LeaveCase
{
    const char *name;
    bool destroyed; // else hidden
};
class IconLeaves : public StandinTest, public testing::WithParamInterface<LeaveCase>
{
};

// Pins: a load cut short by scrolling used to leave the logo a letter for the whole process.
TEST_P(IconLeaves, BeforeItsAnswerMarksNothingAndALaterIconHasTheLogo)
{
    const QString slug = fresh(u"scrolled"_s);
    const QString path = AppIcon::logoPath(slug);
    standin().answer(served(slug), 200, png(Qt::red), "image/png");
    standin().delay(served(slug), 150, 1);
    auto icon = std::make_unique<AppIcon>(slug, 44);
    icon->show();
    // The icon may leave only once its request is out; otherwise there would be no load to cut
    // short.
    ASSERT_TRUE(waitUntil([&] { return standin().count(served(slug)) == 1; }));

    if (GetParam().destroyed)
        icon.reset();
    else
        icon->hide();
    // The fetch belongs to the cache and not to the icon, so it finishes and is stored with the
    // icon hidden or gone.
    ASSERT_TRUE(waitUntil([&] { return LogoCache::shared().cached(path).has_value(); }));
    EXPECT_FALSE(LogoCache::shared().dead(path));
    if (icon) {
        // Lets pending events reach the hidden icon first, so the check below does not pass merely
        // by being early.
        QCoreApplication::processEvents();
        EXPECT_FALSE(icon->hasLogo()); // the answer came for an icon no longer on screen
        icon->show();
        EXPECT_TRUE(waitUntil([&] { return icon->hasLogo(); }));
    }

    AppIcon later(slug, 44);
    later.show();
    EXPECT_TRUE(waitUntil([&] { return later.hasLogo(); }));
    // Both the icon shown again and the later one were served from memory.
    EXPECT_EQ(standin().count(served(slug)), 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, IconLeaves,
    testing::Values(LeaveCase {"hidden", false}, LeaveCase {"destroyed", true}),
    [](const auto &row) { return std::string(row.param.name); });

// --- What the icon draws --------------------------------------------------------------------

class AppIconTest : public StandinTest
{
};

TEST_F(AppIconTest, DrawsTheLetterUntilTheLogoArrives)
{
    const QString slug = fresh(u"wide"_s);
    standin().answer(served(slug), 200, png(Qt::red), "image/png");
    standin().delay(served(slug), 150, 1);
    AppIcon icon(slug, 44);
    icon.show();

    // Grabbed before the event loop runs again and with the reply held for 150 ms, so the logo
    // cannot have arrived yet.
    const QImage letter = icon.grab().toImage();
    const QColor shell = Skins::current().shell.resolve();
    int inked = 0;
    // Counts pixels close to the skin's shell colour as ink. The wide tolerance of 40 lets in
    // softened edges of the letter, and more than ten such pixels show that something was drawn.
    for (int y = 0; y < letter.height(); ++y)
        for (int x = 0; x < letter.width(); ++x)
            inked += nearColour(letter.pixelColor(x, y), shell, 40) ? 1 : 0;
    EXPECT_GT(inked, 10);
    EXPECT_FALSE(nearColour(centre(icon), Qt::red, 12));

    ASSERT_TRUE(waitUntil([&] { return icon.hasLogo(); }));
    const QImage logo = icon.grab().toImage();
    // These fixed points suit a 44 pixel icon at a device pixel ratio of 1: (22, 22) is its middle
    // and (22, 3) lies just inside the top edge.
    EXPECT_TRUE(nearColour(logo.pixelColor(22, 22), Qt::red, 12));
    // The logo keeps its inset: the ground around it stays white.
    EXPECT_TRUE(nearColour(logo.pixelColor(22, 3), Qt::white, 12));
}

TEST_F(AppIconTest, LogoInMemoryPaintsOnFirstPaintWithoutARequest)
{
    const QString slug = fresh(u"held"_s);
    standin().answer(served(slug), 200, png(Qt::red), "image/png");
    // Fills the cache without any icon, so the one request counted at the end is this one.
    ASSERT_TRUE(run(LogoCache::shared().image(AppIcon::logoPath(slug))).has_value());

    AppIcon icon(slug, 44);
    EXPECT_TRUE(nearColour(centre(icon), Qt::red, 12)); // before it was ever shown
    icon.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(standin().count(served(slug)), 1);
}

TEST_F(AppIconTest, LateAnswerForAnOldSlugIsIgnored)
{
    const QString old = fresh(u"old"_s);
    const QString current = fresh(u"new"_s);
    standin().answer(served(old), 200, png(Qt::red), "image/png");
    standin().delay(served(old), 150, 1);
    standin().answer(served(current), 200, png(Qt::blue), "image/png");
    AppIcon icon(old, 44);
    icon.show();
    // The old slug's request must be out before the slug changes, or there would be no late answer
    // to ignore.
    ASSERT_TRUE(waitUntil([&] { return standin().count(served(old)) == 1; }));

    icon.setSlug(current);
    ASSERT_TRUE(waitUntil([&] { return icon.hasLogo(); }));
    // Waits until the old answer has really arrived. It is still kept under its own path, and the
    // icon must stay blue after pending events have run.
    ASSERT_TRUE(waitUntil([&] { return LogoCache::shared().cached(AppIcon::logoPath(old)).has_value(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(nearColour(centre(icon), Qt::blue, 12));
}

} // namespace

} // namespace logo_cache_test
