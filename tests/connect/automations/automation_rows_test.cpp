#include "connect/automations/automation_rows.h"

#include <QLayout>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

#include "connect/automations/automations_view.h"
#include "support/run_task.h"
#include "support/shown_texts.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace {

const QString automationsPath = u"webapi/automations"_s;

// The main reply with two automations of the user's own, the second one titled `second`.
QByteArray twoAutomations(const char *second)
{
    return QByteArray(R"({"automations":[{"id":1,"title":"Water the plants","run_count":3},)")
        + R"({"id":2,"title":")" + second + R"("}],"schedules":[],"one_offs":[],"recommendations":[]})";
}

} // namespace

class AutomationRowsRefill : public SignedInTest
{
protected:
    void TearDown() override
    {
        if (page)
            waitUntil([this] { return page->act().busy().isEmpty() && !page->feed().loading(); });
        page.reset();
        SignedInTest::TearDown();
    }

    // The card the row known by `key` shows, once it is there.
    QWidget *card(const QString &key) const
    {
        const QWidget *holder = page->rows()->card(key);
        const QLayoutItem *item = holder && holder->layout() ? holder->layout()->itemAt(0) : nullptr;
        return item ? item->widget() : nullptr;
    }

    std::unique_ptr<AutomationsView> page;
};

// Each fill drew every card anew, so a reply that changed one automation, or none, rebuilt them all
// (and an idle page that placed its rows again rebuilt them without end).
TEST_F(AutomationRowsRefill, AReplyThatChangesOneAutomationDrawsOnlyItsCardAnew)
{
    standin().answer(automationsPath, 200, twoAutomations("Call mum"));
    page = std::make_unique<AutomationsView>();
    page->resize(640, 1200);
    page->show();
    ASSERT_TRUE(waitUntil([&] { return card(u"auto-1"_s) && card(u"auto-2"_s); }));
    const QPointer<QWidget> unchanged = card(u"auto-1"_s);
    const QPointer<QWidget> changed = card(u"auto-2"_s);

    standin().clearScripts();
    standin().answer(automationsPath, 200, twoAutomations("Call dad"));
    run(page->refresh());
    ASSERT_TRUE(waitUntil(
        [&] { return card(u"auto-2"_s) && shownTexts(card(u"auto-2"_s)).contains(u"Call dad"_s); }));

    EXPECT_EQ(card(u"auto-1"_s), unchanged.data());
    EXPECT_FALSE(changed) << "the card of the changed automation is drawn anew";
    EXPECT_TRUE(shownTexts(card(u"auto-1"_s)).contains(u"Water the plants"_s));
    EXPECT_EQ(page->rows()->card(u"auto-1"_s)->objectName(), u"auto-1"_s);
}
