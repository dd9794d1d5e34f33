#include "plugins/reliability/reliability_shot.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "plugins/motion/motion_qa_sheet.h"
#include "plugins/reliability/reliability_shot_sheet.h"
#include "standin/plugins/plugins_payload_routes.h"
#include "support/replies_received.h"
#include "support/run_task.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace reliability_shot_test {

namespace {

// Fixed to run abc and ending in a slash, so a test appends the bare file name and must open its
// view with run abc for the two to match.
const QString shots = u"webapi/plugins/request-reliability/runs/abc/shots/"_s;

QByteArray pngOf(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // A QImage built from a size alone holds uninitialised pixels; the fill gives the encoder
    // defined content.
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Bitwise CRC-32 in the reflected form that PNG uses: start from all ones, fold each byte into the
// low end, shift right eight times, invert at the end.
quint32 crcOf(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        // The cast stops bytes of 0x80 and above from sign-extending into the upper 24 bits where
        // char is signed.
        crc ^= quint8(byte);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

// A small PNG whose header claims 20,000 × 20,000 pixels, as a decompression bomb would: only a
// decode that trusts the header would try to hold 1.6 GB.
QByteArray hugePng()
{
    QByteArray png = pngOf({4, 4});
    // The header chunk starts at 8: length (4), "IHDR" (4), width (4), height (4), …, crc.
    auto put = [&png](int at, quint32 value) {
        // PNG integers are big-endian: 20000 is 0x4E20, so shifts of 24, 16, 8 and 0 write 00 00
        // 4E 20.
        for (int i = 0; i < 4; ++i)
            png[at + i] = char(value >> (24 - 8 * i));
    };
    put(16, 20000);
    put(20, 20000);
    // The checksum covers the chunk type and its 13 data bytes, 17 bytes from offset 12, and so
    // sits at 29. It has to be computed after both sizes are patched, or the header would be
    // corrupt and the claimed size would no longer be what is tested.
    put(29, crcOf(png.mid(12, 17)));
    return png;
}

// Base for the tests that need a view on screen. It holds one window at a time, and the window
// owns the view placed in it.
class ShotLoading : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        standin::pluginsPayloadRoutes(standin(), Standin::Demo());
    }
    void TearDown() override
    {
        // Deletes the view along with its window before the base fixture is torn down, so no
        // widget is left alive past the test's session.
        window.reset();
        SignedInTest::TearDown();
    }
    // Shows `view` in a window of its own; it loads as it comes on screen.
    template <typename View> View *show(View *view)
    {
        // Replacing the window destroys the previous one and the view inside it, so pointers from
        // an earlier show() are dead after this.
        window = std::make_unique<QWidget>();
        // Parented before the window is shown, so the view becomes visible together with it and
        // needs no show() of its own.
        view->setParent(window.get());
        // The decode-size test computes its limits from this 92 × 190, so the two must change
        // together.
        view->setGeometry(0, 0, 92, 190);
        window->resize(200, 300);
        window->show();
        return view;
    }
    std::unique_ptr<QWidget> window;
};

// The paths: each part is one segment, whatever it holds.
struct PathCase
{
    // Becomes part of the generated test name, so it must be unique and made of letters, digits
    // and underscores only.
    const char *name;
    QString plugin; // empty: a ReliabilityShot, which always names request-reliability
    QString run;
    QString shot;
    QString expected;
};

class ShotPaths : public ShotLoading, public testing::WithParamInterface<PathCase>
{
};

TEST_P(ShotPaths, RequestOneImageAtItsOwnPath)
{
    const PathCase &row = GetParam();
    // The cast gives both arms of the conditional a common type. The reference is filled as run,
    // name, plugin, whereas PathCase lists the plugin first.
    ShotLoader *view = row.plugin.isEmpty()
        ? static_cast<ShotLoader *>(show(new ReliabilityShot(row.run, row.shot)))
        : show(new MotionQASheet({row.run, row.shot, row.plugin}));
    // The path is optional, so this also fails when the loader could build none.
    ASSERT_EQ(view->path(), row.expected);
    ASSERT_TRUE(waitUntil([&] { return !view->waiting(); }));
    // The stand-in serves a PNG only when it reads exactly <run>/shots/<name> below the plugin.
    EXPECT_TRUE(view->image().has_value()) << row.name;
    EXPECT_FALSE(view->failed());
}

// The odd rows show the escaping: a/b.png must become a%2Fb.png so the slash adds no segment,
// a?b.png must become a%3Fb.png so no query starts, and web/845 must stay one segment as
// web%2F845.
INSTANTIATE_TEST_SUITE_P(Paths, ShotPaths,
    testing::Values(PathCase {"motionSheet", u"motion-design-qa"_s, u"r17"_s, u"sheet-2.png"_s,
                        u"webapi/plugins/motion-design-qa/runs/r17/shots/sheet-2.png"_s},
        PathCase {"reliabilityShot", QString(), u"abc"_s, u"qa-3.png"_s,
            u"webapi/plugins/request-reliability/runs/abc/shots/qa-3.png"_s},
        PathCase {"space", QString(), u"abc"_s, u"shot 1.png"_s,
            u"webapi/plugins/request-reliability/runs/abc/shots/shot%201.png"_s},
        PathCase {"slashInName", QString(), u"abc"_s, u"a/b.png"_s,
            u"webapi/plugins/request-reliability/runs/abc/shots/a%2Fb.png"_s},
        PathCase {"queryInName", QString(), u"abc"_s, u"a?b.png"_s,
            u"webapi/plugins/request-reliability/runs/abc/shots/a%3Fb.png"_s},
        PathCase {"slashInRun", QString(), u"web/845"_s, u"qa.png"_s,
            u"webapi/plugins/request-reliability/runs/web%2F845/shots/qa.png"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// A plugin id holding a path stays one segment and reaches no other plugin's route.
TEST_F(ShotLoading, APluginNameHoldingAPathReachesNoImage)
{
    // Left unescaped, this plugin id would spell out the path of another plugin's image, and its
    // closing question mark would push the remaining segments into a query. The count below checks
    // that this image was not asked for.
    auto *view = show(new MotionQASheet({u"r1"_s, u"x.png"_s, u"motion-design-qa/runs/r1/shots/x.png?"_s}));
    EXPECT_EQ(view->path(),
        u"webapi/plugins/motion-design-qa%2Fruns%2Fr1%2Fshots%2Fx.png%3F/runs/r1/shots/x.png"_s);
    ASSERT_TRUE(waitUntil([&] { return !view->waiting(); }));
    EXPECT_FALSE(view->image().has_value());
    EXPECT_EQ(standin().count(u"webapi/plugins/motion-design-qa/runs/r1/shots/x.png"_s), 0);
}

// Every way a load can fail ends in the photo symbol and no image.
struct FailureCase
{
    const char *name;
    QString shot;
    // Runs before the view exists, so a changed session or a scripted answer is in place when the
    // load starts. It receives the full path of the shot for scripting.
    std::function<void(ShotLoading &test, Standin &standin, TestSession &session, const QString &path)>
        arrange;
    bool sends; // whether a request goes out at all
};

class ShotFailures : public ShotLoading, public testing::WithParamInterface<FailureCase>
{
};

TEST_P(ShotFailures, ShowThePhotoSymbol)
{
    const FailureCase &row = GetParam();
    // Joined without escaping, which holds because the names in the rows contain nothing that
    // needs it.
    const QString path = shots + row.shot;
    row.arrange(*this, standin(), session(), path);
    auto *view = show(new ReliabilityShot(u"abc"_s, row.shot));
    ASSERT_TRUE(waitUntil([&] { return view->failed(); }));
    EXPECT_FALSE(view->image().has_value());
    EXPECT_FALSE(view->waiting());
    // Compares sent with not sent, not an exact number of requests.
    EXPECT_EQ(standin().count(path) > 0, row.sends);
}

// Rows whose arrange does nothing leave the reply to the routes registered in SetUp, or, for the
// dot-dot name, expect no request to go out.
INSTANTIATE_TEST_SUITE_P(Failures, ShotFailures,
    testing::Values(
        FailureCase {"noCookie", u"qa-1.png"_s,
            [](ShotLoading &, Standin &, TestSession &session, const QString &) { session.cookie.clear(); },
            false},
        FailureCase {"serverError", u"qa-1.png"_s,
            [](ShotLoading &, Standin &standin, TestSession &, const QString &path) {
                standin.answer(path, 500, R"({"detail":"Disk full"})");
            },
            true},
        FailureCase {"notFound", u"qa-missing.png"_s,
            [](ShotLoading &, Standin &, TestSession &, const QString &) {}, true},
        FailureCase {"jsonBody", u"qa.json.png"_s,
            [](ShotLoading &, Standin &, TestSession &, const QString &) {}, true},
        FailureCase {"cutShort", u"qa-cut.png"_s,
            [](ShotLoading &, Standin &, TestSession &, const QString &) {}, true},
        FailureCase {"typeLies", u"qa-1.png"_s,
            [](ShotLoading &, Standin &standin, TestSession &, const QString &path) {
                // Both the status and the content type claim a picture, so only decoding the body
                // can reveal the failure.
                standin.answer(path, 200, "<html><body>not a picture</body></html>", "image/png");
            },
            true},
        FailureCase {"fiftyMegabytes", u"qa-1.png"_s,
            [](ShotLoading &, Standin &standin, TestSession &, const QString &path) {
                standin.answer(path, 200, QByteArray(50 * 1024 * 1024, '\x7f'), "image/png");
            },
            true},
        FailureCase {"twentyThousandSquare", u"qa-1.png"_s,
            [](ShotLoading &, Standin &standin, TestSession &, const QString &path) {
                // The header is consistent, checksum included, so the size it claims is what the
                // loader has to judge.
                standin.answer(path, 200, hugePng(), "image/png");
            },
            true},
        FailureCase {
            "dotDotName", u".."_s, [](ShotLoading &, Standin &, TestSession &, const QString &) {}, false}),
    [](const auto &row) { return std::string(row.param.name); });

// As a segment, two dots would climb from runs/abc/shots/.. to runs/abc, and percent-encoding
// leaves dots unchanged. The loader must therefore give no path and fail without sending anything.
TEST_F(ShotLoading, ADotDotNameRequestsNoOtherPath)
{
    auto *view = show(new ReliabilityShot(u"abc"_s, u".."_s));
    ASSERT_TRUE(waitUntil([&] { return view->failed(); }));
    EXPECT_EQ(view->path(), std::nullopt);
    EXPECT_EQ(standin().count(u"webapi/plugins/request-reliability/runs/abc"_s), 0);
    EXPECT_EQ(standin().count(u"webapi/plugins/request-reliability/runs/abc/shots"_s), 0);
}

TEST_F(ShotLoading, ALoadCancelledByLeavingTheScreenShowsThePhotoAndPublishesNothing)
{
    const RepliesReceived replies;
    // Keeps the request open long enough for the view to be hidden while it is still waiting.
    standin().delay(shots + u"qa-1.png"_s, 400);
    auto *view = show(new ReliabilityShot(u"abc"_s, u"qa-1.png"_s));
    ASSERT_TRUE(view->waiting());
    view->hide();
    // Checked with no event loop turn in between: hiding ends the load at once, not when the reply
    // arrives.
    EXPECT_TRUE(view->failed());
    // The late reply is dropped: no image appears behind the photo symbol.
    ASSERT_TRUE(replies.waitFor(shots + u"qa-1.png"_s));
    EXPECT_FALSE(view->image().has_value());
}

TEST_F(ShotLoading, TheOldImageStaysWhileANewLoadRunsAndWhenItFails)
{
    auto *view = show(new ReliabilityShot(u"abc"_s, u"qa-1.png"_s));
    ASSERT_TRUE(waitUntil([&] { return view->image().has_value(); }));
    const QImage first = *view->image();

    // Scripted once the first load has finished, so the one-time delay and the one-time 500 both
    // fall on the second request.
    standin().delay(shots + u"qa-1.png"_s, 300, 1);
    standin().answer(shots + u"qa-1.png"_s, 500, R"({"detail":"gone"})", "application/json", 1);
    window->hide();
    window->show(); // on screen again: a new load
    // loads() counts loads started, so it is already 2 while the second is in flight.
    EXPECT_EQ(view->loads(), 2);
    EXPECT_EQ(view->image(), first);
    EXPECT_FALSE(view->waiting()); // the spinner shows only while nothing was recorded
    ASSERT_TRUE(waitUntil([&] { return standin().answered(shots + u"qa-1.png"_s) == 2; }));
    ASSERT_TRUE(waitUntil([&] { return view->failed() && !view->inFlight(); }));
    EXPECT_EQ(view->image(), first);
}

TEST_F(ShotLoading, AnUnauthorizedReplyEndsTheSessionThroughTheSendPoint)
{
    standin().answer(shots + u"qa-1.png"_s, 401, R"({"detail":"Sign in again"})");
    auto *view = show(new ReliabilityShot(u"abc"_s, u"qa-1.png"_s));
    ASSERT_TRUE(waitUntil([&] { return view->failed(); }));
    // One refused image must expire the session exactly once.
    EXPECT_EQ(session().expired, 1);
    EXPECT_FALSE(view->image().has_value());
}

TEST_F(ShotLoading, ThumbnailsDecodeNoLargerThanTheyAreShown)
{
    auto *view = show(new ReliabilityShot(u"abc"_s, u"qa-tall.png"_s));
    ASSERT_TRUE(waitUntil([&] { return view->image().has_value(); }));
    const qreal ratio = view->devicePixelRatioF();
    // The 360 × 2400 picture just covers 92 × 190: its width binds.
    EXPECT_NEAR(view->image()->width(), 92 * ratio, 1);
    EXPECT_LT(view->image()->height(), 2400 * ratio * 92 / 360 + 2);
}

// Which changes load again: a screenshot follows its name, a frame sheet its whole reference.
TEST_F(ShotLoading, AScreenshotLoadsAgainForANewNameOnly)
{
    auto *view = show(new ReliabilityShot(u"abc"_s, u"qa-1.png"_s));
    ASSERT_TRUE(waitUntil([&] { return view->image().has_value(); }));
    // A new run alone is kept but loads nothing; the next change of name uses it, which is why the
    // final path holds both xyz and qa-2.png.
    view->setRun(u"xyz"_s);
    EXPECT_EQ(view->loads(), 1);
    view->setName(u"qa-2.png"_s);
    EXPECT_EQ(view->loads(), 2);
    EXPECT_EQ(view->path(), u"webapi/plugins/request-reliability/runs/xyz/shots/qa-2.png"_s);
}

struct RefChange
{
    const char *name;
    ReliabilityShotRef to;
};

class SheetRefChanges : public ShotLoading, public testing::WithParamInterface<RefChange>
{
};

// Starts from a loaded sheet so that the second load can come only from setRef, and reads the
// count at once because it rises when a load starts.
TEST_P(SheetRefChanges, LoadAgain)
{
    auto *view = show(new MotionQASheet({u"r17"_s, u"sheet-2.png"_s, u"motion-design-qa"_s}));
    ASSERT_TRUE(waitUntil([&] { return view->image().has_value(); }));
    view->setRef(GetParam().to);
    EXPECT_EQ(view->loads(), 2);
}

// The first three rows each change a single field of the starting reference, so every field must
// be enough to cause a load by itself.
INSTANTIATE_TEST_SUITE_P(Changes, SheetRefChanges,
    testing::Values(RefChange {"run", {u"r18"_s, u"sheet-2.png"_s, u"motion-design-qa"_s}},
        RefChange {"name", {u"r17"_s, u"sheet-3.png"_s, u"motion-design-qa"_s}},
        RefChange {"plugin", {u"r17"_s, u"sheet-2.png"_s, u"request-reliability"_s}},
        // Same identity text, other parts: still another image.
        RefChange {"partsShifted", {u"r17/sheet-2.png"_s, u""_s, u"motion-design-qa"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(ShotRef, IdentityAndEquality)
{
    const ReliabilityShotRef ref {u"r17"_s, u"sheet-2.png"_s, u"motion-design-qa"_s};
    // The text puts the plugin first, although the struct lists run, name, plugin.
    EXPECT_EQ(ref.id(), u"motion-design-qa/r17/sheet-2.png"_s);
    EXPECT_EQ(ref, (ReliabilityShotRef {u"r17"_s, u"sheet-2.png"_s, u"motion-design-qa"_s}));
    EXPECT_EQ(qHash(ref), qHash(ReliabilityShotRef {u"r17"_s, u"sheet-2.png"_s, u"motion-design-qa"_s}));
    const std::array others {ReliabilityShotRef {u"r18"_s, u"sheet-2.png"_s, u"motion-design-qa"_s},
        ReliabilityShotRef {u"r17"_s, u"sheet-3.png"_s, u"motion-design-qa"_s},
        ReliabilityShotRef {u"r17"_s, u"sheet-2.png"_s, u"request-reliability"_s}};
    for (const ReliabilityShotRef &other : others) {
        EXPECT_NE(ref, other) << other.id().toStdString();
        // Hashes of unequal values may collide in general. These three differ from ref in one
        // field each, so a difference here shows that the field goes into the hash.
        EXPECT_NE(qHash(ref), qHash(other)) << other.id().toStdString();
    }
}

// The sheets.
class ShotSheets : public ShotLoading
{
protected:
    // Gives the sheet a visible parent, as a window-modal dialog needs, and arranges for it to be
    // deleted when closed. The window owns the sheet until then.
    ShotSheet *open(ShotSheet *sheet)
    {
        window = std::make_unique<QWidget>();
        window->resize(800, 900);
        window->show();
        // Passing the current flags keeps the sheet a window; setParent with the parent alone
        // would drop the window type and embed it as a child.
        sheet->setParent(window.get(), sheet->windowFlags());
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        guard = sheet;
        sheet->open();
        return sheet;
    }
    // Turns null when the sheet is destroyed, which lets the closing tests tell deletion from mere
    // hiding.
    QPointer<ShotSheet> guard;
};

TEST_F(ShotSheets, ScreenshotSheetLoadsItsRunAndNameWhateverThePluginAndCloses)
{
    // The reference names another plugin on purpose: this sheet must still ask
    // request-reliability.
    ShotSheet *sheet = open(new ReliabilityShotSheet({u"abc"_s, u"qa-3.png"_s, u"motion-design-qa"_s}));
    EXPECT_TRUE(sheet->isModal());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->loader()->path(), u"webapi/plugins/request-reliability/runs/abc/shots/qa-3.png"_s);
    // U+2066 and U+2069 isolate the file name as left-to-right text, so its parts keep their order
    // inside a right-to-left layout.
    EXPECT_EQ(
        ShotSheet::title({u"abc"_s, u"shot 1.png"_s, u"request-reliability"_s}), u"\u2066shot 1.png\u2069"_s);
    auto *close = sheet->findChild<QPushButton *>(u"reliability.shot.close"_s);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), u"Close"_s);
    ASSERT_TRUE(waitUntil([&] { return sheet->loader()->image().has_value(); }));
    close->click();
    // Deletion on close is deferred to the event loop, so it has to be waited for.
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
}

TEST_F(ShotSheets, EscapeClosesTheFrameSheetWhichHasNoCloseIdentifier)
{
    ShotSheet *sheet = open(new MotionQASheetView({u"r17"_s, u"sheet-2.png"_s, u"motion-design-qa"_s}));
    EXPECT_EQ(sheet->loader()->path(), u"webapi/plugins/motion-design-qa/runs/r17/shots/sheet-2.png"_s);
    EXPECT_EQ(sheet->findChild<QPushButton *>(u"reliability.shot.close"_s), nullptr);
    EXPECT_TRUE(sheet->closeButton()->objectName().isEmpty());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Delivered straight to the sheet, so the result does not depend on which window has keyboard
    // focus.
    QApplication::sendEvent(sheet, &escape);
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
}

TEST_F(ShotSheets, ATallImageFillsTheWidthAndScrolls)
{
    ShotSheet *sheet = open(new ReliabilityShotSheet({u"abc"_s, u"qa-tall.png"_s, u"request-reliability"_s}));
    ASSERT_TRUE(waitUntil([&] { return sheet->loader()->image().has_value(); }));
    auto *scroll = sheet->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    const QWidget *loader = sheet->loader();
    // Allows up to 40 pixels of the viewport's width beside the image.
    EXPECT_GE(loader->width(), scroll->viewport()->width() - 40);
    EXPECT_GT(loader->height(), ShotSheet::minimumImageHeight);
    // A maximum above zero means the content is taller than the viewport.
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
}

TEST_F(ShotSheets, TheSheetFetchesAfreshEvenWhenTheThumbnailHasTheImage)
{
    auto *thumb = show(new ReliabilityShot(u"abc"_s, u"qa-3.png"_s));
    ASSERT_TRUE(waitUntil([&] { return thumb->image().has_value(); }));
    const int before = standin().count(shots + u"qa-3.png"_s);
    // Built directly on the current window, since open() would replace that window and destroy the
    // thumbnail with it.
    auto *sheet = new ReliabilityShotSheet({u"abc"_s, u"qa-3.png"_s, u"request-reliability"_s}, window.get());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    // Waiting straight after opening shows that the sheet did not borrow the thumbnail's image.
    EXPECT_TRUE(sheet->loader()->waiting());
    ASSERT_TRUE(waitUntil([&] { return sheet->loader()->image().has_value(); }));
    EXPECT_EQ(standin().count(shots + u"qa-3.png"_s), before + 1);
    sheet->close();
}

} // namespace

} // namespace reliability_shot_test
