#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include "core/health_activity.h"
#include "core/until_quit.h"
#include "kit/symbols.h"
#include "support/printers.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace {

// Share of the square that the symbol covers.
double coverage(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage();
    int covered = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            covered += qAlpha(image.pixel(x, y)) > 128;
    }
    return double(covered) / (image.width() * image.height());
}

// Mean difference of coverage between two images of one size, 0 (same) to 1.
double distance(const QImage &a, const QImage &b)
{
    double total = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            total += std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))) / 255.0;
    }
    return total / (a.width() * a.height());
}

struct SymbolCase
{
    const char *name;
    QString symbol;
    bool known;
};
class SymbolRows : public testing::TestWithParam<SymbolCase>
{
};

// An icon left out of the static library's resources would draw an empty square.
TEST_P(SymbolRows, DrawsFromTheBundledIcons)
{
    EXPECT_EQ(Symbols::known(GetParam().symbol), GetParam().known);
    EXPECT_TRUE(QFile::exists(Symbols::file(GetParam().symbol)))
        << Symbols::file(GetParam().symbol).toStdString();
    EXPECT_GT(coverage(Symbols::pixmap(GetParam().symbol, 32, Qt::black)), 0.03);
}

INSTANTIATE_TEST_SUITE_P(Rows, SymbolRows,
    testing::Values(SymbolCase {"triangle", u"exclamationmark.triangle"_s, true},
        SymbolCase {"triangleFill", u"exclamationmark.triangle.fill"_s, true},
        SymbolCase {"circleMark", u"exclamationmark.circle"_s, true},
        SymbolCase {"chevron", u"chevron.forward"_s, true},
        SymbolCase {"check", u"checkmark.circle.fill"_s, true}, SymbolCase {"circle", u"circle"_s, true},
        SymbolCase {"half", u"circle.lefthalf.filled"_s, true}, SymbolCase {"sun", u"sun.max.fill"_s, true},
        SymbolCase {"moon", u"moon.stars.fill"_s, true}, SymbolCase {"arrowUp", u"arrow.up"_s, true},
        SymbolCase {"unknown", u"mic.fill.nonsense"_s, false}, SymbolCase {"empty", u""_s, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(Symbols, UnknownNamesShareOneNeutralIcon)
{
    EXPECT_EQ(Symbols::file(u"no.such.symbol"_s), Symbols::file(u"another.one"_s));
    EXPECT_NE(Symbols::file(u"no.such.symbol"_s), Symbols::file(u"circle"_s));
}

TEST(Symbols, DirectionalSymbolsMirrorRightToLeftAndOthersDoNot)
{
    const QImage forward = Symbols::pixmap(u"chevron.forward"_s, 32, Qt::black).toImage();
    const QImage backwardInHebrew
        = Symbols::pixmap(u"chevron.forward"_s, 32, Qt::black, 1.0, Qt::RightToLeft).toImage();
    // Rendering mirrored and mirroring the rendering differ only in antialiasing.
    EXPECT_LT(distance(backwardInHebrew, forward.mirrored(true, false)), 0.02);
    EXPECT_GT(distance(backwardInHebrew, forward), 0.1);
    const QImage sun = Symbols::pixmap(u"circle.lefthalf.filled"_s, 32, Qt::black).toImage();
    EXPECT_EQ(
        Symbols::pixmap(u"circle.lefthalf.filled"_s, 32, Qt::black, 1.0, Qt::RightToLeft).toImage(), sun);
}

TEST(Symbols, TakesTheColourAsked)
{
    const QImage red = Symbols::pixmap(u"circle"_s, 16, QColor(200, 10, 10)).toImage();
    const QRgb edge = red.pixel(8, 0);
    EXPECT_GT(qAlpha(edge), 0);
    EXPECT_GT(qRed(edge) * 255 / std::max(1, qAlpha(edge)), 150);
    EXPECT_LT(qGreen(edge), 40);
}

// The symbol drawn from a renderer made here and now, as Symbols::pixmap draws it.
QImage drawnHere(const QString &name, int side, const QColor &colour = Qt::black, bool mirrored = false)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (mirrored) {
        painter.translate(side, 0);
        painter.scale(-1, 1);
    }
    QSvgRenderer(Symbols::file(name)).render(&painter, QRectF(0, 0, side, side));
    painter.resetTransform();
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), colour);
    return image;
}

QImage pixels(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST(Symbols, APreparedSymbolDrawsAsOneReadOnTheSpot)
{
    // Drawn at once after asking ahead: some are still being read on the worker, some are not
    // started yet, one was asked for twice; each draws what a renderer of its own would.
    const QStringList names {u"phone"_s, u"cpu"_s, u"memorychip"_s, u"internaldrive"_s, u"server.rack"_s,
        u"recordingtape"_s, u"battery.25"_s, u"phone"_s};
    for (const QString &name : names)
        Symbols::prepare(name);
    for (const QString &name : names) {
        const QImage drawn = Symbols::pixmap(name, 32, Qt::black)
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(drawn, drawnHere(name, 32)) << name.toStdString();
        EXPECT_GT(coverage(Symbols::pixmap(name, 32, Qt::black)), 0.03) << name.toStdString();
    }
    Symbols::prepare(u"cpu"_s); // already read: nothing more
    EXPECT_EQ(Symbols::pixmap(u"cpu"_s, 24, Qt::black)
                  .toImage()
                  .convertToFormat(QImage::Format_ARGB32_Premultiplied),
        drawnHere(u"cpu"_s, 24));
}

// A symbol drawn ahead on the worker is the one drawn on the spot, in its colour, size, pixel
// ratio and direction; asked for in any other way it is drawn afresh, never handed the one made
// ahead. Names no other test here draws, so that each is read by the worker.
TEST(Symbols, ASymbolDrawnAheadIsTheOneDrawnOnTheSpot)
{
    const QColor pink(230, 40, 120);
    Symbols::prepare(u"chevron.backward"_s, 17, pink, 1.0, Qt::RightToLeft);
    Symbols::prepare(u"flag"_s, 17, pink, 2.0);
    Symbols::prepare(u"folder.badge.plus"_s, 20, Qt::black, 1.0);
    Symbols::prepare(u"trash"_s, 17, pink, 1.0);

    EXPECT_EQ(pixels(Symbols::pixmap(u"chevron.backward"_s, 17, pink, 1.0, Qt::RightToLeft)),
        drawnHere(u"chevron.backward"_s, 17, pink, true));
    const QPixmap sharp = Symbols::pixmap(u"flag"_s, 17, pink, 2.0);
    EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
    EXPECT_EQ(pixels(sharp), drawnHere(u"flag"_s, 34, pink));
    // First asked for in another size and colour: drawn for what is asked, and the one drawn
    // ahead still serves its own request afterwards.
    EXPECT_EQ(pixels(Symbols::pixmap(u"folder.badge.plus"_s, 32, pink)),
        drawnHere(u"folder.badge.plus"_s, 32, pink));
    EXPECT_EQ(pixels(Symbols::pixmap(u"folder.badge.plus"_s, 20, Qt::black)),
        drawnHere(u"folder.badge.plus"_s, 20));
    EXPECT_EQ(
        pixels(Symbols::pixmap(u"trash"_s, 17, pink, 1.0, Qt::RightToLeft)), drawnHere(u"trash"_s, 17, pink));
    EXPECT_EQ(pixels(Symbols::pixmap(u"trash"_s, 17, Qt::black)), drawnHere(u"trash"_s, 17));
}

// This process's threads made since `before`: their ids and names.
QStringList threadsSince(const QStringList &before)
{
    QStringList made;
    for (const QString &id : QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (before.contains(id))
            continue;
        QFile name(u"/proc/self/task/%1/comm"_s.arg(id));
        made.append(id + u" "_s
            + (name.open(QIODevice::ReadOnly) ? QString::fromUtf8(name.readAll().trimmed()) : QString()));
    }
    return made;
}

// The worker that reads and draws ahead draws with Qt's globals, which the application object
// takes down with it: its thread ends with the application, before the object does. (A pool's
// idle thread would otherwise stay for half a minute; an ended one is gone from the process an
// instant after the end, once the system has let it go.)
TEST(Symbols, TheWorkerThatReadsAheadEndsWithTheApplication)
{
    const QStringList before = QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    Symbols::prepare(u"leaf.fill"_s, 24, Qt::black, 1.0); // drawn by nothing else here
    EXPECT_FALSE(Symbols::pixmap(u"leaf.fill"_s, 24, Qt::black).isNull());
    UntilQuit::endNow();
    EXPECT_TRUE(waitUntil([&before] { return threadsSince(before).isEmpty(); }))
        << "threads made since: " << threadsSince(before).join(u", "_s).toStdString();
}

// What an icon hands out must not depend on its being drawn on demand: each request gets the
// pixels a plain icon holding the symbol at 16, 24, 32 and 48 pixels gives (the size that covers
// the request, scaled down to fit), in each mode, also when painted.
struct IconRequest
{
    const char *name;
    QSize size;
    QIcon::Mode mode;
};
class IconRows : public testing::TestWithParam<IconRequest>
{
};

TEST_P(IconRows, GivesThePixelsOfThePlainIcon)
{
    const QColor colour(20, 90, 200);
    QIcon plain;
    for (const int side : {16, 24, 32, 48})
        plain.addPixmap(Symbols::pixmap(u"paperclip"_s, side, colour));
    const QIcon drawn = Symbols::icon(u"paperclip"_s, colour);
    const IconRequest &row = GetParam();

    EXPECT_FALSE(drawn.isNull());
    EXPECT_EQ(drawn.availableSizes(), plain.availableSizes());
    EXPECT_EQ(drawn.actualSize(row.size, row.mode), plain.actualSize(row.size, row.mode));
    const QImage got = drawn.pixmap(row.size, 1.0, row.mode).toImage();
    const QImage want = plain.pixmap(row.size, 1.0, row.mode).toImage();
    EXPECT_EQ(got.size(), want.size());
    EXPECT_EQ(got.convertToFormat(QImage::Format_ARGB32), want.convertToFormat(QImage::Format_ARGB32));

    const auto painted = [&row](const QIcon &icon) {
        QImage image(row.size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        icon.paint(&painter, QRect(QPoint(), row.size), Qt::AlignCenter, row.mode);
        return image;
    };
    EXPECT_EQ(painted(drawn), painted(plain));
}

INSTANTIATE_TEST_SUITE_P(Requests, IconRows,
    testing::Values(IconRequest {"exact16", {16, 16}, QIcon::Normal},
        IconRequest {"between", {20, 20}, QIcon::Normal}, IconRequest {"exact24", {24, 24}, QIcon::Normal},
        IconRequest {"wide", {40, 28}, QIcon::Normal}, IconRequest {"tiny", {10, 10}, QIcon::Normal},
        IconRequest {"beyondLargest", {64, 64}, QIcon::Normal},
        IconRequest {"disabled", {20, 20}, QIcon::Disabled}, IconRequest {"active", {32, 32}, QIcon::Active},
        IconRequest {"selected", {18, 18}, QIcon::Selected}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

// The workouts' symbols were drawn as the empty fallback for running and yoga.
TEST(WorkoutSymbols, EveryActivityHasADrawnSymbol)
{
    EXPECT_TRUE(Symbols::known(u"figure.run"_s));
    EXPECT_TRUE(Symbols::known(u"figure.yoga"_s));
    for (int at = 0; at < HealthActivity::count(); ++at) {
        const QString symbol = HealthActivity::symbol(HealthActivity::keyAt(at));
        EXPECT_NE(Symbols::file(symbol), Symbols::file(u"no.such.symbol"_s)) << symbol.toStdString();
    }
}
