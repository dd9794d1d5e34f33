#include <QBuffer>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

#include "connect/apps/app_tile.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "net/app_icon.h"
#include "support/colours.h"
#include "support/printers.h"
#include "support/shots.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace {

// `connected` has three values: nullopt stands for a reply that does not say, which the tile must
// show like false.
CatalogApp app(const QString &slug, const QString &name, std::optional<bool> connected)
{
    CatalogApp made;
    made.slug = slug;
    made.name = name;
    made.connected = connected;
    return made;
}

// The colour of the border's pixel at the middle of the top edge.
QColor topEdge(AppTile &tile)
{
    // The grab may hold more than one pixel per logical unit, so the middle is taken from the
    // image's width and not the tile's.
    const QImage image = tile.grab().toImage();
    return image.pixelColor(image.width() / 2, 0);
}

// The tile over the panel with its border: a tone composed over the panel as the painter does.
QColor over(const QColor &top, const QColor &ground)
{
    // Blending for an opaque ground: black at alpha 0.4 over white gives 0 * 0.4 + 1 * 0.6 = 0.6
    // in each channel. The result is opaque, so calls can be nested.
    const double a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + ground.redF() * (1 - a),
        top.greenF() * a + ground.greenF() * (1 - a), top.blueF() * a + ground.blueF() * (1 - a));
}

struct CaptionCase
{
    const char *name;
    std::optional<bool> connected;
    L::Language language;
    QString caption;
};
using rows::PrintTo; // a failing row prints as its name

class TileCaption : public StandinTest, public testing::WithParamInterface<CaptionCase>
{
protected:
    void TearDown() override
    {
        L::setCurrent(L::Language::En);
        StandinTest::TearDown();
    }
};

TEST_P(TileCaption, SaysConnectedAndEdgesGreenOnlyWhenConnected)
{
    const CaptionCase &row = GetParam();
    L::setCurrent(row.language);
    AppTile tile(app(u"notion"_s, u"Notion"_s, row.connected));
    tile.resize(96, tile.sizeHint().height());

    EXPECT_EQ(tile.caption(), row.caption);
    const bool connected = row.connected.value_or(false);
    // The caption joins the spoken name only when it says something; for the other rows it is a
    // lone space.
    EXPECT_EQ(tile.accessibleName(), connected ? u"Notion, "_s + row.caption : u"Notion"_s);
    const Skin &skin = Skins::current();
    // The border lies on the panel and the panel on the window, so the blending goes from the
    // bottom up.
    const QColor panel = over(skin.panel.resolve(), tile.palette().window().color());
    const QColor green = over(Ink::green().opacity(0.4).resolve(), panel);
    const QColor line = over(skin.line.resolve(), panel);
    // Fails early under a skin whose two borders are so alike that the tolerance of 12 below would
    // prove little.
    ASSERT_GT(distance(green, line), 20) << "the two borders must be told apart";
    const QColor edge = topEdge(tile);
    EXPECT_LT(distance(edge, connected ? green : line), 12) << edge.name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, TileCaption,
    testing::Values(CaptionCase {"absent", std::nullopt, L::Language::En, u" "_s},
        CaptionCase {"not_connected", false, L::Language::En, u" "_s},
        CaptionCase {"connected_en", true, L::Language::En, u"Connected"_s},
        CaptionCase {"connected_he", true, L::Language::He, u"מחובר"_s},
        CaptionCase {"connected_ru", true, L::Language::Ru, u"Подключено"_s},
        CaptionCase {"not_connected_he", false, L::Language::He, u" "_s}),
    [](const auto &row) { return std::string(row.param.name); });

class AppTileTest : public StandinTest
{
};

TEST_F(AppTileTest, EmptyNameShowsTheSlug)
{
    AppTile tile(app(u"googlesheets"_s, QString(), true));
    EXPECT_EQ(tile.title(), u"googlesheets"_s);
    EXPECT_TRUE(tile.accessibleName().startsWith(u"googlesheets"_s));

    // A tile can be given another app: title, spoken name and caption must all follow, with
    // nothing left of the connected app before.
    tile.setApp(app(u"slack"_s, u"Slack"_s, false));
    EXPECT_EQ(tile.title(), u"Slack"_s);
    EXPECT_EQ(tile.accessibleName(), u"Slack"_s);
    EXPECT_EQ(tile.caption(), u" "_s);
}

TEST_F(AppTileTest, ClickAnywhereIsTheTap)
{
    AppTile tile(app(u"notion"_s, u"Notion"_s, false));
    tile.resize(96, tile.sizeHint().height());
    tile.show();
    QSignalSpy taps(&tile, &QAbstractButton::clicked);

    QTest::mouseClick(&tile, Qt::LeftButton, {}, QPoint(48, 30)); // on the logo
    QTest::mouseClick(&tile, Qt::LeftButton, {}, QPoint(48, tile.height() - 12)); // on the caption
    EXPECT_EQ(taps.count(), 2);
}

// --- Screenshots ------------------------------------------------------------------------------

QByteArray logo(const QColor &colour)
{
    QImage image(64, 64, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so the corners outside the disc must be cleared first.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(4, 4, 56, 56));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(24, 18, 16, 28));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class TileShots : public StandinTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(TileShots, Row)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "set QV_SHOTS_DIR to look at the pictures";
    const Shots shots(GetParam(), u"app-tile"_s, QString());
    standin().answer(u"logo/shot-notion.png"_s, 200, logo(QColor(0x20, 0x20, 0x20)), "image/png");
    standin().answer(u"logo/shot-slack.png"_s, 200, logo(QColor(0x61, 0x1f, 0x69)), "image/png");
    standin().answer(u"logo/shot-googlesheets.png"_s, 200, logo(QColor(0x0f, 0x9d, 0x58)), "image/png");
    // A 404 with an HTML body leaves these two tiles without a logo, one with a name and one with
    // only its slug.
    standin().answer(u"logo/shot-whatsapp.png"_s, 404, "<html><body>Not Found</body></html>", "text/html");
    standin().answer(u"logo/shot-mailchimp.png"_s, 404, "<html><body>Not Found</body></html>", "text/html");

    QWidget page;
    page.setAutoFillBackground(true);
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, Skins::current().shell.resolve());
    page.setPalette(palette);
    auto *row = new QHBoxLayout(&page);
    row->setSpacing(10);
    row->addWidget(new AppTile(app(u"shot-notion"_s, u"Notion"_s, true)));
    row->addWidget(new AppTile(app(u"shot-slack"_s, u"Slack"_s, false)));
    row->addWidget(new AppTile(app(u"shot-googlesheets"_s, u"Google Sheets for teams and business"_s, true)));
    row->addWidget(new AppTile(app(u"shot-whatsapp"_s, u"וואטסאפ"_s, false)));
    row->addWidget(new AppTile(app(u"shot-mailchimp"_s, QString(), std::nullopt)));
    // Five tiles of 88, four gaps of 10 and 24 for the margins: 440 + 40 + 24 = 504.
    page.resize(5 * 88 + 4 * 10 + 24, 160);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // A request seen is not yet a reply painted, hence the short extra wait after it. The result
    // is not checked: the picture is saved either way.
    waitUntil([&] { return standin().count(u"logo/shot-mailchimp.png"_s) > 0; });
    QTest::qWait(100);
    shots.save(page, u"row"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, TileShots, testing::ValuesIn(everyLook()), shotName);

} // namespace
