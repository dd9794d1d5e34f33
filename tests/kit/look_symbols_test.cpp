#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include "kit/symbols.h"
#include "support/printers.h"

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

} // namespace
