#include <QApplication>
#include <QImage>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

#include "core/lang.h"
#include "kit/skins.h"
#include "kit/spinner.h"
#include "kit/text_style.h"
#include "kit/tone_button.h"
#include "support/json_text.h"
#include "support/printers.h"
#include "support/request_mark.h"
#include "support/run_task.h"
#include "support/signed_in_test.h"
#include "system/calls/dial_sheet.h"

using namespace Qt::StringLiterals;

namespace dial_sheet_test {

namespace {

const QString callsPath = u"webapi/calls"_s;

class GoEnv
{
public:
    explicit GoEnv(const QByteArray &value) { qputenv("QV_CALLS_DIAL_GO", value); }
    ~GoEnv() { qunsetenv("QV_CALLS_DIAL_GO"); }
};

class DialSheetTest : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        host = std::make_unique<QWidget>();
        host->resize(800, 700);
        host->show();
    }
    void TearDown() override
    {
        sheet.reset();
        host.reset();
        SignedInTest::TearDown();
    }
    DialSheet &open(const QString &number)
    {
        sheet = std::make_unique<DialSheet>(
            DialTarget {QUuid::createUuid(), number}, u"+97237630500"_s, [this] { ++placed; }, host.get());
        sheet->open();
        return *sheet;
    }
    ToneButton *go() const { return sheet->findChild<ToneButton *>(u"calls.dial.go"_s); }
    // The call button as it draws, beside a button of the sheet's look made with `symbol`.
    bool drawsAs(ToneButton *button, const QString &symbol) const
    {
        ToneButton expected({symbol, true, [] { return Skins::current().accent; },
                                TextStyle::semibold(TextStyle::body()), 40, 16},
            sheet.get());
        expected.setText(button->text());
        expected.setEnabled(button->isEnabled());
        expected.resize(button->size());
        return button->grab().toImage() == expected.grab().toImage();
    }
    QList<QJsonObject> dials() { return postedBodies(standin(), callsPath, u"dial"_s); }

    std::unique_ptr<QWidget> host;
    std::unique_ptr<DialSheet> sheet;
    int placed = 0;
};

// The call button kept its phone symbol in every state: the spinner beside it while the request
// ran, no "phone.connection" while the phone rang.
TEST_F(DialSheetTest, TheCallButtonShowsItsStateAlone)
{
    open(u"0501234567"_s);
    ToneButton *call = go();
    ASSERT_TRUE(call);
    EXPECT_EQ(call->text(), u"Call"_s);
    EXPECT_TRUE(call->isEnabled());
    EXPECT_TRUE(drawsAs(call, u"phone.fill"_s));

    standin().delay(callsPath, 300, 1);
    call->click();
    ASSERT_TRUE(sheet->busy());
    ToneButton *busy = go();
    ASSERT_TRUE(busy);
    EXPECT_FALSE(call->isVisibleTo(sheet.get()));
    auto *spinner = busy->findChild<Spinner *>();
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinner->isVisibleTo(sheet.get()));
    EXPECT_FALSE(busy->isEnabled());
    // Under its spinner the button is bare: no symbol, no text.
    spinner->hide();
    EXPECT_TRUE(drawsAs(busy, QString()));
    spinner->show();

    ASSERT_TRUE(waitUntil([&] { return placed == 1 && !sheet->busy() && !sheet->isVisible(); }));
    ToneButton *ringing = go();
    ASSERT_TRUE(ringing);
    EXPECT_TRUE(sheet->ringing());
    EXPECT_EQ(ringing->text(), u"Your phone is ringing…"_s);
    EXPECT_FALSE(ringing->isEnabled());
    sheet->show(); // drawn as it was the moment before the sheet went
    EXPECT_TRUE(drawsAs(ringing, u"phone.connection"_s));
}

struct PresetCase
{
    const char *name;
    QByteArray value;
    bool sends;
};

class DialPreset : public DialSheetTest, public testing::WithParamInterface<PresetCase>
{
};

// Only the exact value "1" places the call as the sheet shows, and whatever its number.
TEST_P(DialPreset, SendsOnlyForExactlyOne)
{
    const GoEnv preset(GetParam().value);
    open(u"050"_s);
    if (GetParam().sends) {
        ASSERT_TRUE(waitUntil([&] { return dials().size() == 1; }));
        EXPECT_EQ(dials().first().value(u"to"_s).toString(), u"050"_s);
        ASSERT_TRUE(waitUntil([&] { return !sheet->busy(); }));
    }
    sendAMark(standin());
    EXPECT_EQ(dials().size(), GetParam().sends ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Values, DialPreset,
    testing::Values(PresetCase {"one", "1", true}, PresetCase {"ten", "10", false},
        PresetCase {"oneAndASpace", "1 ", false}, PresetCase {"eleven", "11", false},
        PresetCase {"zero", "0", false}, PresetCase {"empty", "", false}, PresetCase {"yes", "yes", false}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace dial_sheet_test
