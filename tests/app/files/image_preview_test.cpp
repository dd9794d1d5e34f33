/*
 * Checks how a ZoomCanvas zooms and pans, and how a ChatImagePreview covers a window, closes,
 * saves and copes with huge or unreadable files. Canvas rows drive a bare canvas with input, then
 * poll until scale and picture rectangle both match the row. Preview tests write a file into a
 * temporary folder, present it over a shown window and look up the buttons by object name.
 * Oversized and broken PNGs are assembled from chunks and a handwritten deflate stream. Effects
 * that may need the event loop are polled for up to patientMs, so the window has to be exposed
 * first.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

#include "app/files/image_preview.h"
#include "app/files/stored_files.h"
#include "support/files.h"
#include "support/printers.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace image_preview_test {

namespace {

// The expected rectangles are worked out for this size: a 400 × 300 picture fills it at 1×, so at
// scale s it measures 400s × 300s.
constexpr QSize canvasSize(400, 300);

// The tolerance is absolute and strict: 37.505 passes for 37.5, 37.52 does not. It absorbs
// floating-point rounding in scales and coordinates alike.
bool near(double a, double b)
{
    return std::abs(a - b) < 0.01;
}

bool near(const QRectF &a, const QRectF &b)
{
    return near(a.x(), b.x()) && near(a.y(), b.y()) && near(a.width(), b.width())
        && near(a.height(), b.height());
}

std::string describe(const QRectF &rect)
{
    return QStringLiteral("(%1, %2) %3 × %4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height())
        .toStdString();
}

QImage picture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so it is filled to make the picture the same on every
    // run.
    image.fill(Qt::darkCyan);
    return image;
}

// `held` is the set of buttons down after the event, so a release passes none. sendEvent delivers
// at once: the canvas has handled the event when this returns.
void mouse(ZoomCanvas &canvas, QEvent::Type type, QPointF at, Qt::MouseButtons held)
{
    // A move is not caused by any button, so it names none and reports the pressed one through
    // `held` alone.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, canvas.mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &event);
}

// The move comes in two steps, so a pan that added the whole distance from the press on each move
// would show. For a drag by 50 it would add 25 and then 50, ending at 75.
void drag(ZoomCanvas &canvas, QPointF from, QPointF by)
{
    mouse(canvas, QEvent::MouseButtonPress, from, Qt::LeftButton);
    mouse(canvas, QEvent::MouseMove, from + by / 2, Qt::LeftButton);
    mouse(canvas, QEvent::MouseMove, from + by, Qt::LeftButton);
    mouse(canvas, QEvent::MouseButtonRelease, from + by, Qt::NoButton);
}

void wheel(ZoomCanvas &canvas, QPointF at, int angle, Qt::KeyboardModifiers modifiers)
{
    // Only the angle is filled in and the pixel distance stays null, as with a plain mouse wheel,
    // where one notch is an angle of 120.
    QWheelEvent event(at, canvas.mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, modifiers,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(&canvas, &event);
}

// Lets a zoom finish before the next gesture. The outcome of the wait is dropped, so a zoom that
// never settles shows up only in the row's final check.
void settleAt(ZoomCanvas &canvas, double scale)
{
    (void)waitUntil([&] { return near(canvas.scale(), scale); });
}

struct CanvasCase
{
    const char *name;
    QSize picture; // shown in a 400 × 300 canvas
    // Runs on a canvas that already has its size and is shown, with the picture fitted at 1×.
    std::function<void(ZoomCanvas &)> act;
    double scale; // where the zoom comes to rest
    QRectF shown; // the picture's rectangle then
};
class CanvasRows : public testing::TestWithParam<CanvasCase>
{
};

// The canvas gets its size before the gesture because the fitted rectangle, from which each
// expected number follows, depends on it.
TEST_P(CanvasRows, ZoomsAndPans)
{
    ZoomCanvas canvas(picture(GetParam().picture));
    canvas.resize(canvasSize);
    canvas.show();
    GetParam().act(canvas);
    // Scale and rectangle have to match in the same poll, so a zoom passing through the right
    // scale with the picture elsewhere does not count.
    const bool rested = QTest::qWaitFor(
        [&] {
            return near(canvas.scale(), GetParam().scale) && near(canvas.pictureRect(), GetParam().shown);
        },
        patientMs);
    EXPECT_TRUE(rested) << "scale " << canvas.scale() << ", picture at " << describe(canvas.pictureRect())
                        << ", wanted " << GetParam().scale << " at " << describe(GetParam().shown);
}

// The last argument turns each row's name into the suffix of the test's name. GoogleTest accepts
// only letters, digits and underscores there, and the names have to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Rows, CanvasRows,
    testing::Values(
        // The picture fills the canvas exactly; a point at 40 % of it comes to the middle at 2.5×.
        CanvasCase {"doubleTapZoomsToTheTappedPoint", {400, 300},
            [](ZoomCanvas &c) {
                c.doubleTap({160, 120});
            },
            2.5, {-200, -150, 1000, 750}},
        CanvasCase {"doubleClickIsADoubleTap", {400, 300},
            [](ZoomCanvas &c) { QTest::mouseDClick(&c, Qt::LeftButton, Qt::NoModifier, QPoint(160, 120)); },
            2.5, {-200, -150, 1000, 750}},
        // Near a corner the point cannot come to the middle without uncovering the view.
        CanvasCase {"doubleTapNearACornerKeepsTheViewCovered", {400, 300},
            [](ZoomCanvas &c) {
                // At 2.5× the tapped point lies 50 across and 37.5 down in the picture. Bringing
                // it to the middle would put the picture's corner at (150, 112.5) and bare the
                // canvas above and to the left, so both offsets are held at 0.
                c.doubleTap({20, 15});
            },
            2.5, {0, 0, 1000, 750}},
        CanvasCase {"secondDoubleTapReturnsToFitted", {400, 300},
            [](ZoomCanvas &c) {
                c.doubleTap({160, 120});
                // The second tap has to meet a canvas at rest at 2.5×. It lands on another point
                // on purpose: the way back to fitted does not depend on where the tap is.
                settleAt(c, 2.5);
                c.doubleTap({300, 200});
            },
            1.0, {0, 0, 400, 300}},
        CanvasCase {"doubleTapJustAboveOneZoomsIn", {400, 300},
            [](ZoomCanvas &c) {
                // 1.04 still counts as fitted for the double tap, so the tap zooms in to 2.5×
                // instead of going back to 1×.
                c.zoomAt(1.04, {200, 150});
                c.doubleTap({200, 150});
            },
            2.5, {-300, -225, 1000, 750}},
        CanvasCase {"zoomStopsAtOne", {400, 300},
            [](ZoomCanvas &c) {
                c.zoomAt(0.5, {100, 100});
            },
            1.0, {0, 0, 400, 300}},
        CanvasCase {"zoomStopsAtSix", {400, 300},
            [](ZoomCanvas &c) {
                // 9 is held at 6, and the middle stays put: 200 − 6 × 200 = −1000 across and 150 −
                // 6 × 150 = −750 down.
                c.zoomAt(9, {200, 150});
            },
            6.0, {-1000, -750, 2400, 1800}},
        CanvasCase {"zoomKeepsTheAnchorsPoint", {400, 300},
            [](ZoomCanvas &c) {
                // The point under (100, 75) is 100 across in the fitted picture and 200 across at
                // 2×, so the left edge moves to 100 − 200 = −100. Down, it is 75 − 150 = −75.
                c.zoomAt(2, {100, 75});
            },
            2.0, {-100, -75, 800, 600}},
        CanvasCase {"controlWheelZoomsAroundTheCursor", {400, 300},
            [](ZoomCanvas &c) {
                // One notch with Control multiplies the scale by 1.25. The same notch without the
                // modifier, in the next row, has to leave it alone.
                wheel(c, {200, 150}, 120, Qt::ControlModifier);
            },
            1.25, {-50, -37.5, 500, 375}},
        CanvasCase {"plainWheelDoesNotZoom", {400, 300},
            [](ZoomCanvas &c) {
                wheel(c, {200, 150}, 120, Qt::NoModifier);
            },
            1.0, {0, 0, 400, 300}},
        CanvasCase {"touchpadPinchZooms", {400, 300},
            [](ZoomCanvas &c) {
                // The gesture's value, 0.5, is an increase and not a factor: 1 × (1 + 0.5) = 1.5.
                QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2,
                    QPointF(200, 150), QPointF(200, 150), c.mapToGlobal(QPointF(200, 150)), 0.5, QPointF());
                QApplication::sendEvent(&c, &pinch);
            },
            1.5, {-100, -75, 600, 450}},
        CanvasCase {"resizeWhileZoomedRefitsAtOne", {400, 300},
            [](ZoomCanvas &c) {
                // The resize drops the zoom and fits afresh: the 400 × 300 picture becomes 300 ×
                // 225 in a 300 × 300 canvas, with (300 − 225) / 2 = 37.5 above it.
                c.zoomAt(3, {50, 50});
                c.resize(300, 300);
            },
            1.0, {0, 37.5, 300, 225}},
        CanvasCase {"dragPansAZoomedPicture", {400, 300},
            [](ZoomCanvas &c) {
                c.zoomAt(2, {200, 150});
                // At 2× around the middle the corner is at (−200, −150); the drag moves it to
                // (−150, −130).
                drag(c, {200, 150}, {50, 20});
            },
            2.0, {-150, -130, 800, 600}},
        CanvasCase {"dragStopsAtThePicturesEdge", {400, 300},
            [](ZoomCanvas &c) {
                c.zoomAt(2, {200, 150});
                // Each axis stops at its own edge: the left edge at 0, and the bottom edge at the
                // canvas's, which puts the top at 300 − 600 = −300.
                drag(c, {200, 150}, {1000, -1000});
            },
            2.0, {0, -300, 800, 600}},
        CanvasCase {"dragDoesNothingAtOne", {400, 300},
            [](ZoomCanvas &c) {
                drag(c, {200, 150}, {80, 60});
            },
            1.0, {0, 0, 400, 300}},
        // A tall picture is 150 wide at 1× and 300 at 2×: narrower than the canvas, it stays centred
        // across while it still pans along its height.
        CanvasCase {"narrowPictureStaysCentredAcross", {200, 400},
            [](ZoomCanvas &c) {
                c.zoomAt(2, {200, 150});
                // The 120 across is ignored, leaving (400 − 300) / 2 = 50, while the 40 down moves
                // the top from −150 to −110.
                drag(c, {200, 150}, {120, 40});
            },
            2.0, {50, -110, 300, 600}}),
    [](const auto &row) { return std::string(row.param.name); });

// Gives each test its own folder and a shown 640 × 480 window. If an assertion in SetUp fails,
// GoogleTest skips the test's body but still runs TearDown.
class PreviewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_window.resize(640, 480);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    }
    void TearDown() override { StoredFiles::setSaveDialogForTesting({}); }

    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_folder.filePath(name);
        put(path, bytes);
        return path;
    }
    QString png(const QString &name, QSize size)
    {
        const QString path = m_folder.filePath(name);
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that has to return one.
        EXPECT_TRUE(picture(size).save(path, "PNG"));
        return path;
    }

    // Declared before the window, so it is destroyed after it: a preview still open goes with its
    // parent window while the picture's file exists.
    QTemporaryDir m_folder;
    QWidget m_window;
};

QByteArray bigEndian(quint32 value)
{
    // The highest byte comes first: the shifts are 24, 16, 8 and 0, so 0x01020304 becomes 01 02 03
    // 04.
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char(value >> (24 - 8 * i));
    return out;
}

// One PNG chunk with its length and checksum.
QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    // The checksum covers the type and the data but not the length. It is always computed from the
    // bytes given, so even a picture with broken pixel data has valid chunks and fails only when
    // it is decompressed.
    quint32 sum = 0xFFFFFFFFu;
    for (const char byte : type + data) {
        sum ^= quint8(byte);
        // `0u - (sum & 1u)` is all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in only for a set bit, without a branch.
        for (int bit = 0; bit < 8; ++bit)
            sum = (sum >> 1) ^ (0xEDB88320u & (0u - (sum & 1u)));
    }
    return bigEndian(quint32(data.size())) + type + data + bigEndian(~sum);
}

// A PNG of `side` × `side` pixels of 8-bit RGB, whose compressed pixel data is `data`.
QByteArray rgbPng(int side, const QByteArray &data)
{
    QByteArray header = bigEndian(quint32(side)) + bigEndian(quint32(side));
    // The length is given because the literal contains zero bytes, where a plain conversion would
    // stop.
    header.append("\x08\x02\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", data)
        + pngChunk("IEND", {});
}

// The zlib stream of `count` zero bytes, written out directly: one zero, then copies of the 258
// bytes before (the longest a copy can be), in the fixed codes of deflate. A gigabyte takes a few
// megabytes and no gigabyte of memory to make.
QByteArray zlibZeros(qint64 count)
{
    QByteArray out("\x78\x01", 2);
    // Bits wait here, the oldest lowest, until they fill a byte. Fewer than 8 remain after each
    // call of `put`, so 64 bits are ample for the next value.
    quint64 pending = 0;
    int bits = 0;
    // Hides, inside this function, the `put` that writes files.
    const auto put = [&](quint32 value, int length) {
        pending |= quint64(value) << bits;
        for (bits += length; bits >= 8; bits -= 8) {
            out.append(char(pending & 0xFF));
            pending >>= 8;
        }
    };
    // Reverses the code before handing it to `put`, which sends the lowest bit first: 0xC5,
    // 11000101, goes in as 10100011.
    const auto code = [&](quint32 value, int length) { // Huffman codes go most significant bit first
        quint32 reversed = 0;
        for (int i = 0; i < length; ++i)
            reversed |= ((value >> i) & 1u) << (length - 1 - i);
        put(reversed, length);
    };
    // The block's header fields are plain numbers, not Huffman codes, so they go through `put`
    // unreversed.
    put(1, 1); // the last block
    put(1, 2); // of fixed codes
    qint64 left = count;
    // A copy needs a byte to copy from, so the first zero is written out. A count of 0 skips this
    // and gives an empty block.
    if (left > 0) {
        code(0x30, 8); // the byte 0
        --left;
    }
    // Each round spends 13 bits on 258 bytes. The 1,200,020,000 bytes of a 20000 pixel square thus
    // take about 7.6 million bytes.
    for (; left >= 258; left -= 258) {
        code(0xC5, 8); // a copy of 258 bytes
        code(0, 5); // from one byte back
    }
    // At most 257 bytes are left, written one by one.
    for (; left > 0; --left)
        code(0x30, 8);
    code(0, 7); // end of the block
    // Fills up the last byte, because the checksum has to start on a byte boundary.
    if (bits > 0)
        put(0, 8 - bits);
    // Zeros leave the lower sum at its starting 1, while the upper one grows by 1 a byte, modulo
    // 65521. For 6176 bytes the halves are 6176 and 1.
    return out + bigEndian(quint32((count % 65521) << 16 | 1)); // Adler-32 of zeros
}

// A black PNG of `side` × `side` RGB pixels, which the decoder reads a row at a time when asked
// for a smaller picture and would otherwise read whole.
QByteArray blackPng(int side)
{
    // Each row is its filter byte (0: none) and three zero bytes a pixel.
    return rgbPng(side, zlibZeros(qint64(side) * (1 + 3 * qint64(side))));
}

TEST_F(PreviewTest, CoversTheWindowAndFollowsItsSize)
{
    QPointer preview = ChatImagePreview::present(&m_window, png(u"photo.png"_s, {300, 200}));
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->objectName(), u"chat.image.preview"_s);
    EXPECT_EQ(preview->geometry(), m_window.rect());
    EXPECT_TRUE(preview->isVisible());
    m_window.resize(900, 700);
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview->geometry() == m_window.rect(); }, patientMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview->canvas()->size() == QSize(900, 700); }, patientMs));
}

struct CornerCase
{
    const char *name;
    Qt::LayoutDirection direction;
    // Left to right this is 640 − 18 − 48 = 574, the button being 48 wide; right to left it is 18.
    int closeX; // in a 640 wide window: 18 from the trailing edge
};
class CornerRows : public PreviewTest, public testing::WithParamInterface<CornerCase>
{
};

TEST_P(CornerRows, ButtonsSitInTheTrailingCorners)
{
    // Set before the preview is created, so that it is laid out in this direction from the start.
    m_window.setLayoutDirection(GetParam().direction);
    QPointer preview = ChatImagePreview::present(&m_window, png(u"photo.png"_s, {300, 200}));
    ASSERT_TRUE(preview);
    auto *close = preview->findChild<QAbstractButton *>(u"chat.image.close"_s);
    auto *share = preview->findChild<QAbstractButton *>(u"chat.image.share"_s);
    ASSERT_TRUE(close && share);
    EXPECT_EQ(close->geometry(), QRect(GetParam().closeX, 18, 48, 48));
    EXPECT_EQ(share->geometry(), QRect(GetParam().closeX, 480 - 18 - 48, 48, 48));
    // Deleting a child widget also takes it out of its parent, so the window does not delete it
    // again.
    delete preview;
}

INSTANTIATE_TEST_SUITE_P(Rows, CornerRows,
    testing::Values(CornerCase {"leftToRight", Qt::LeftToRight, 640 - 18 - 48},
        CornerCase {"rightToLeft", Qt::RightToLeft, 18}),
    [](const auto &row) { return std::string(row.param.name); });

struct CloseCase
{
    const char *name;
    std::function<void(ChatImagePreview *)> close;
};
class CloseRows : public PreviewTest, public testing::WithParamInterface<CloseCase>
{
};

TEST_P(CloseRows, ClosesAndGivesTheFocusBack)
{
    auto *field = new QLineEdit(&m_window);
    field->show();
    QApplication::setActiveWindow(&m_window);
    // The field needs the focus before the preview opens, or there would be nothing to give back
    // at the end.
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, patientMs));

    QPointer preview = ChatImagePreview::present(&m_window, png(u"photo.png"_s, {300, 200}));
    ASSERT_TRUE(preview);
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview->hasFocus(); }, patientMs));
    QSignalSpy closed(preview.data(), &ChatImagePreview::closed);
    GetParam().close(preview);
    // Checked without waiting: the signal has to come during the key press or click itself. The
    // preview may be destroyed later, so that is polled through the QPointer, which turns null.
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview.isNull(); }, patientMs));
    EXPECT_TRUE(field->hasFocus());
}

INSTANTIATE_TEST_SUITE_P(Rows, CloseRows,
    testing::Values(CloseCase {"escape", [](ChatImagePreview *p) { QTest::keyClick(p, Qt::Key_Escape); }},
        CloseCase {"closeButton",
            [](ChatImagePreview *p) { p->findChild<QAbstractButton *>(u"chat.image.close"_s)->click(); }}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(PreviewTest, TabStaysOnThePreview)
{
    // A widget outside the preview that could take the focus, so that Tab has somewhere to escape
    // to.
    auto *field = new QLineEdit(&m_window);
    field->show();
    QApplication::setActiveWindow(&m_window);
    QPointer preview = ChatImagePreview::present(&m_window, png(u"photo.png"_s, {300, 200}));
    ASSERT_TRUE(preview);
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview->hasFocus(); }, patientMs));
    for (int i = 0; i < 4; ++i) {
        // Tab and Backtab take turns, each sent to whichever widget has the focus by then.
        QTest::keyClick(QApplication::focusWidget(), i % 2 ? Qt::Key_Backtab : Qt::Key_Tab);
        EXPECT_TRUE(preview->isAncestorOf(QApplication::focusWidget())) << "after key " << i;
    }
    delete preview;
}

TEST_F(PreviewTest, HugePictureIsDecodedScaledDown)
{
    const QString path = file(u"huge.png"_s, blackPng(20000));
    ASSERT_LT(QFileInfo(path).size(), 10 * 1024 * 1024);
    QPointer preview = ChatImagePreview::present(&m_window, path);
    ASSERT_TRUE(preview);
    const QSize decoded = preview->canvas()->pictureSize();
    const QScreen *screen = m_window.screen();
    ASSERT_TRUE(screen);
    // The screen's size is in logical pixels and the picture's in real ones, hence the ratio. A
    // 1920 × 1080 area at ratio 2 gives 3840 × 2160, so the square may be at most 2160 wide.
    const QSize available = (QSizeF(screen->availableSize()) * screen->devicePixelRatio()).toSize();
    EXPECT_GT(decoded.width(), 0);
    EXPECT_EQ(decoded.width(), decoded.height());
    EXPECT_LE(decoded.width(), std::min({4096, available.width(), available.height()}));
    delete preview;
}

TEST_F(PreviewTest, SmallPictureKeepsItsOwnSize)
{
    QPointer preview = ChatImagePreview::present(&m_window, png(u"photo.png"_s, {30, 20}));
    ASSERT_TRUE(preview);
    // The width decides the fit: 30 becomes 640, so 20 becomes 1280 / 3, about 426.7, and (480 −
    // 426.7) / 2 leaves about 26.7 above.
    EXPECT_EQ(preview->canvas()->pictureSize(), QSize(30, 20));
    // Shown fitted all the same.
    EXPECT_TRUE(near(preview->canvas()->pictureRect(), QRectF(0, 80.0 / 3, 640, 1280.0 / 3)));
    delete preview;
}

struct UnreadableCase
{
    const char *name;
    QByteArray bytes; // none: the file is missing
};
class UnreadableRows : public PreviewTest, public testing::WithParamInterface<UnreadableCase>
{
};

TEST_P(UnreadableRows, ShowsNothing)
{
    const QString path
        = GetParam().bytes.isNull() ? m_folder.filePath(u"gone.png"_s) : file(u"x.png"_s, GetParam().bytes);
    EXPECT_EQ(ChatImagePreview::present(&m_window, path), nullptr);
    // A failed present must not leave a half-built preview in the window either.
    EXPECT_EQ(m_window.findChild<ChatImagePreview *>(), nullptr);
}

// `brokenPixelData` is no zlib stream at all. `cutShort` is a valid stream that ends early, with
// 6176 of the 12352 bytes, or 32 of the 64 rows.
INSTANTIATE_TEST_SUITE_P(Rows, UnreadableRows,
    testing::Values(UnreadableCase {"text", "just some words\n"},
        UnreadableCase {"brokenPixelData", rgbPng(64, QByteArray(200, '\x5a'))},
        UnreadableCase {"cutShort", rgbPng(64, zlibZeros(64 * 193 / 2))},
        UnreadableCase {"truncatedHeader", QByteArray("\x89PNG\r\n\x1a\n\0\0", 10)},
        UnreadableCase {"missing", QByteArray()}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(PreviewTest, SaveButtonCopiesThePictureFile)
{
    const QString source = png(u"photo.png"_s, {300, 200});
    const QString target = m_folder.filePath(u"kept.png"_s);
    QString suggested;
    // Takes the place of the dialog: records the path offered and answers with the target, as if
    // the user had chosen it.
    StoredFiles::setSaveDialogForTesting([&](QWidget *, QString offered) {
        suggested = offered;
        return target;
    });
    QPointer preview = ChatImagePreview::present(&m_window, source);
    ASSERT_TRUE(preview);
    preview->findChild<QAbstractButton *>(u"chat.image.share"_s)->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(target); }, patientMs));
    EXPECT_EQ(QFileInfo(suggested).fileName(), u"photo.png"_s);
    EXPECT_EQ(contentOf(target), contentOf(source));
    delete preview;
}

} // namespace

} // namespace image_preview_test
