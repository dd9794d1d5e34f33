/*
 * Checks how an upload's last reading becomes a look (text, percentage, fraction and the waiting,
 * landed and stopped flags), and how that look is then measured and painted. A test puts a report
 * into a table of readings, passes it with a fixed `now` to `UploadBar::look`, and compares the
 * result or hands it on to `height`, `paint` or `accessibleValue`. Language and skin are reached
 * through static calls rather than passed in, so the fixture sets them before each test, and the
 * parameterised suites derive from it.
 */
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <optional>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "chat/store/chat_background_transfer.h"
#include "chat/timeline/upload_bar.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace upload_bar_test_file {

namespace {

const QString transfer = u"chat-7:upload:file-3"_s;
// A fixed time keeps ages exact: `now - 10` is a whole number that a double holds without
// rounding, so the ten-second boundary can be tested from both sides.
constexpr double now = 1'700'000'000;

// A reading reported `age` seconds before `now`.
struct Report
{
    qint64 sent;
    qint64 total;
    double age;
};

// The reading goes in under the key derived from the identifier, because one filed under the
// identifier itself is not found. No report gives an empty table, which is how an upload that has
// not started looks.
QHash<QString, UploadMeter::Reading> readingsWith(const std::optional<Report> &report)
{
    QHash<QString, UploadMeter::Reading> readings;
    if (report)
        readings.insert(
            ChatBackgroundTransfer::key(transfer), {report->sent, report->total, now - report->age});
    return readings;
}

// Readings chosen to give round figures: a plain upload, a quiet one, one that overshot.
constexpr Report moving {3'300'000, 7'759'462, 1}; // 42% of 3.1 / 7.4 MB
constexpr Report quiet {1'258'291, 3'460'301, 10}; // 36% of 1.2 / 3.3 MB, silent for ten seconds
// Uncapped, this would be 125%.
constexpr Report past {5'000'000, 4'000'000, 1};

class UploadBarTest : public testing::Test
{
protected:
    // With no stored language the device decides, and en-US makes that English, so the English
    // texts expected below do not depend on the machine.
    void SetUp() override
    {
        Defaults::remove(u"qv.lang"_s);
        L::setDeviceLanguagesForTesting(QStringList {u"en-US"_s});
        Skins::forgetForTesting();
    }
    // Also clears what a language row has set itself, so that it does not reach the next test.
    void TearDown() override
    {
        Defaults::remove(u"qv.lang"_s);
        L::setDeviceLanguagesForTesting(std::nullopt);
    }
};

// At most one of `waiting`, `landed` and `stopped` is true in a row; all three false means the
// upload is moving.
struct BarCase
{
    const char *name;
    std::optional<Report> report;
    int percent;
    bool waiting;
    bool landed;
    bool stopped;
    QString text;
};

class UploadBarLook : public UploadBarTest, public testing::WithParamInterface<BarCase>
{
};

TEST_P(UploadBarLook, FollowsTheReading)
{
    const BarCase &row = GetParam();
    const UploadBar::Look look = UploadBar::look(transfer, readingsWith(row.report), now);
    EXPECT_EQ(look.text, row.text);
    EXPECT_EQ(look.percent, row.percent);
    EXPECT_EQ(look.waiting, row.waiting);
    EXPECT_EQ(look.landed, row.landed);
    EXPECT_EQ(look.stopped, row.stopped);
    // The bar never runs past its end, and shows what the percentage says.
    EXPECT_GE(look.fraction, row.percent / 100.0);
    // With the check before it, this ties the fraction to the shown percentage: at 42% it must be
    // at least 0.42 and below 0.43, and 3'300'000 / 7'759'462 is about 0.4253.
    EXPECT_LT(look.fraction, (row.percent + 1) / 100.0);
    // At 100% the previous bound is 1.01, so an overshoot such as 1.005 would pass without this
    // check.
    EXPECT_LE(look.fraction, 1.0);
}

// Percentages are cut, not rounded: 10'475'274 of 10'485'760 is 99.9% and shows 99, although both
// sizes round to 10.0 MB. A megabyte is 1'048'576 bytes, so 3'300'000 shows as 3.1. Landing is
// decided before silence, so a full upload that is 60 seconds old is not stopped. A total of zero
// counts as one: nothing sent gives 0%, one byte gives 100% and has landed.
INSTANTIATE_TEST_SUITE_P(Rows, UploadBarLook,
    testing::Values(
        BarCase {"no_reading", std::nullopt, 0, true, false, false, u"Waiting to start the upload"_s},
        BarCase {"moving", moving, 42, false, false, false, u"Uploading 42% · 3.1 / 7.4 MB"_s},
        BarCase {"sent_past_total", past, 100, false, true, false,
            u"Reached the server, waiting for confirmation"_s},
        BarCase {"all_sent_long_ago_is_landed_not_stopped", Report {4'000'000, 4'000'000, 60}, 100, false,
            true, false, u"Reached the server, waiting for confirmation"_s},
        BarCase {"silent_ten_seconds", quiet, 36, false, false, true,
            u"Upload stopped at 36%. Continues by itself. 1.2 / 3.3 MB"_s},
        BarCase {"silent_nine_point_nine_seconds", Report {quiet.sent, quiet.total, 9.9}, 36, false, false,
            false, u"Uploading 36% · 1.2 / 3.3 MB"_s},
        BarCase {"total_zero_counts_as_one", Report {0, 0, 1}, 0, false, false, false,
            u"Uploading 0% · 0.0 / 0.0 MB"_s},
        BarCase {"total_zero_with_a_byte_sent_has_landed", Report {1, 0, 1}, 100, false, true, false,
            u"Reached the server, waiting for confirmation"_s},
        BarCase {"ninety_nine_point_nine_shows_99", Report {10'475'274, 10'485'760, 1}, 99, false, false,
            false, u"Uploading 99% · 10.0 / 10.0 MB"_s},
        // Pins a percentage one short: 29% of a body is 28.999… in floating point.
        BarCase {"exactly_29_shows_29", Report {2'030'000, 7'000'000, 1}, 29, false, false, false,
            u"Uploading 29% · 1.9 / 6.7 MB"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct LanguageCase
{
    const char *name;
    std::optional<QString> lang; // none: nothing stored
    QString device;
    std::optional<Report> report;
    QString text;
};

class UploadBarLanguage : public UploadBarTest, public testing::WithParamInterface<LanguageCase>
{
};

// The stored language wins over the device's, which is why the rows pair it with a different
// device language. A stored "fr" gives English even on a Russian device: an unsupported choice
// does not fall through to the device.
TEST_P(UploadBarLanguage, SpeaksTheInterfaceLanguage)
{
    const LanguageCase &row = GetParam();
    L::setDeviceLanguagesForTesting(QStringList {row.device});
    // Rows without a language rely on `SetUp` having removed the stored one.
    if (row.lang)
        Defaults::set(u"qv.lang"_s, *row.lang);
    EXPECT_EQ(UploadBar::look(transfer, readingsWith(row.report), now).text, row.text);
}

INSTANTIATE_TEST_SUITE_P(Rows, UploadBarLanguage,
    testing::Values(
        LanguageCase {"ru_waiting", u"ru"_s, u"he-IL"_s, std::nullopt, u"Ожидает начала загрузки"_s},
        LanguageCase {"ru_moving", u"ru"_s, u"he-IL"_s, moving, u"Загрузка 42% · 3.1 / 7.4 MB"_s},
        LanguageCase {"ru_landed", u"ru"_s, u"he-IL"_s, past, u"Дошло до сервера, ждём подтверждения"_s},
        LanguageCase {"ru_stopped", u"ru"_s, u"he-IL"_s, quiet,
            u"Загрузка остановилась на 36%. Продолжится сама. 1.2 / 3.3 MB"_s},
        LanguageCase {"he_waiting", u"he"_s, u"ru-RU"_s, std::nullopt, u"ממתין להתחיל העלאה"_s},
        LanguageCase {"he_moving", u"he"_s, u"ru-RU"_s, moving, u"עולה לשרת 42% · 3.1 / 7.4 MB"_s},
        LanguageCase {"he_landed", u"he"_s, u"ru-RU"_s, past, u"הגיע לשרת, ממתין לאישור"_s},
        LanguageCase {
            "he_stopped", u"he"_s, u"ru-RU"_s, quiet, u"ההעלאה נעצרה ב-36%. ממשיך לבד. 1.2 / 3.3 MB"_s},
        LanguageCase {"fr_is_english", u"fr"_s, u"ru-RU"_s, moving, u"Uploading 42% · 3.1 / 7.4 MB"_s},
        LanguageCase {"en_on_a_hebrew_device", u"en"_s, u"he-IL"_s, quiet,
            u"Upload stopped at 36%. Continues by itself. 1.2 / 3.3 MB"_s},
        LanguageCase {"absent_follows_a_russian_device", std::nullopt, u"ru-RU"_s, moving,
            u"Загрузка 42% · 3.1 / 7.4 MB"_s},
        LanguageCase {"absent_follows_a_hebrew_device", std::nullopt, u"he-IL"_s, std::nullopt,
            u"ממתין להתחיל העלאה"_s},
        LanguageCase {"absent_follows_a_german_device_into_english", std::nullopt, u"de-DE"_s, past,
            u"Reached the server, waiting for confirmation"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(UploadBarTest, FindsTheReadingUnderTheTransferKeyOnly)
{
    // A reading filed under the bare identifier belongs to no transfer the meter knows.
    QHash<QString, UploadMeter::Reading> readings;
    readings.insert(transfer, {moving.sent, moving.total, now});
    EXPECT_TRUE(UploadBar::look(transfer, readings, now).waiting);

    const UploadBar::Look look = UploadBar::look(transfer, readingsWith(moving), now);
    EXPECT_FALSE(look.waiting);
    EXPECT_EQ(UploadBar::accessibleValue(look), u"42%"_s);
}

// Uses the stopped look because its English text is the longest. Width 0 has to wrap as well, not
// collapse to a smaller height.
TEST_F(UploadBarTest, WrapsTheStatusLineWithinTheFrame)
{
    const UploadBar::Look look = UploadBar::look(transfer, readingsWith(quiet), now);
    const int roomy = UploadBar::height(look, UploadBar::widest);
    EXPECT_GT(roomy, 3 + 4);
    // The frame stops growing at its widest; a narrow bubble wraps the line onto more rows.
    EXPECT_EQ(UploadBar::height(look, 2000), roomy);
    EXPECT_GT(UploadBar::height(look, 60), roomy);
    EXPECT_GT(UploadBar::height(look, 0), roomy);
}

// Whether any opaque pixel of `image` within `area` has this colour.
bool holds(const QImage &image, const QRect &area, const QColor &colour)
{
    // `QRect::bottom()` and `right()` are the last row and column inside the area, hence `<=`. The
    // match is exact, alpha included, so a blended edge pixel does not count. The area must lie
    // within the image.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) == colour.rgba())
                return true;
    return false;
}

// Looks at alpha alone, so it needs an image that was cleared to transparent before painting.
bool blank(const QImage &image, const QRect &area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

struct PaintCase
{
    const char *name;
    Report report;
    Qt::LayoutDirection direction;
    bool pink;
};

class UploadBarPaint : public UploadBarTest, public testing::WithParamInterface<PaintCase>
{
};

TEST_P(UploadBarPaint, FillsFromTheLeadingEdgeInItsTint)
{
    const PaintCase &row = GetParam();
    const UploadBar::Look look = UploadBar::look(transfer, readingsWith(row.report), now);
    // Wider than the frame, so that the frame's leading placement shows.
    const QSize size(400, UploadBar::height(look, 400));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, which would make the blank check meaningless.
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&image);
        UploadBar::paint(painter, QRect(QPoint(), size), look, row.direction);
    }

    const QColor pink = Ink::pink().resolve();
    const QColor tint = row.pink ? pink : Skins::current().accent.resolve();
    const bool rightToLeft = row.direction == Qt::RightToLeft;
    // Left to right this samples x 10 to 29; right to left it is mirrored to 370 to 389. Rows 1
    // and 2 lie in the bar.
    const QRect leading(rightToLeft ? 400 - 30 : 10, 1, 20, 2);
    // Neither 36% nor 42% of the frame reaches this far: even at 250 wide, 42% ends at 105, while
    // this strip begins 210 from the leading edge.
    const QRect trailingInFrame(rightToLeft ? 400 - 230 : 210, 1, 20, 2);
    // The last 150 pixels on the trailing side must stay untouched, so the frame may take at most
    // 250 of the 400.
    const QRect beyondFrame(rightToLeft ? 0 : 400 - 150, 0, 150, size.height());
    EXPECT_TRUE(holds(image, leading, tint));
    EXPECT_FALSE(holds(image, trailingInFrame, tint));
    EXPECT_TRUE(blank(image, beyondFrame));
    // Starts below the bar, so that a pink bar cannot pass for pink text.
    const QRect status(0, 8, size.width(), size.height() - 8);
    EXPECT_EQ(holds(image, status, pink), row.pink);
}

INSTANTIATE_TEST_SUITE_P(Rows, UploadBarPaint,
    testing::Values(PaintCase {"moving_left_to_right", moving, Qt::LeftToRight, false},
        PaintCase {"stopped_left_to_right", quiet, Qt::LeftToRight, true},
        PaintCase {"stopped_right_to_left", quiet, Qt::RightToLeft, true}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace upload_bar_test_file
