#include "inbox/update_types.h"

#include <QComboBox>
#include <QJsonArray>

#include <memory>

#include "inbox/updates_view.h"
#include "inbox_fixture.h"
#include "kit/page_stack.h"
#include "support/run_task.h"
#include "support/thread_clock.h"

using namespace Qt::StringLiterals;

namespace update_types_test {

namespace {

const QString updatesPath = u"webapi/updates"_s;

class ManyTypes : public InboxTest
{
protected:
    void TearDown() override
    {
        stack.reset();
        InboxTest::TearDown();
    }

    std::unique_ptr<PageStack> stack;
};

// A reply naming a hundred thousand types once made a named entry for each before the page
// could paint, and again for the kept copy at the next opening. The picker holds every type and
// names a row only when it is shown.
TEST_F(ManyTypes, ThePickerHoldsEveryTypeWithoutNamingEachAtOnce)
{
    QJsonArray reports;
    for (qint64 id = 20; id >= 1; --id)
        reports.append(report(id));
    QJsonArray types {u"sales"_s, u"briefings"_s};
    for (int type = 0; type < 100000; ++type)
        types.append(u"weekly check #"_s + QString::number(type));
    standin().setPage(updatesPath, json(QJsonObject {{u"updates"_s, reports}, {u"categories"_s, types}}));
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "the kept copy" : "the reply");
        stack.reset();
        // The page's own work only: the stand-in answers on this thread too.
        const ThreadClock clock;
        auto *view = new UpdatesView;
        stack = std::make_unique<PageStack>(view, UpdatesView::title(), u"updates"_s);
        stack->resize(520, 1400);
        stack->show();
        const qint64 opened = clock.elapsed();
        ASSERT_TRUE(waitUntil([&] {
            return !view->loading() && view->inFlight().isEmpty() && view->categories()->count() > 2;
        }));
        // The kept copy is drawn as the page is made; one entry made per type costs several
        // times this here.
        if (kept) {
            EXPECT_LT(opened, 25);
        }
        QComboBox *picker = view->categories();
        ASSERT_EQ(picker->count(), 100003);
        EXPECT_EQ(picker->itemText(0), u"All types"_s);
        EXPECT_EQ(picker->itemText(1), u"Sales"_s);
        EXPECT_EQ(picker->itemData(2).toString(), u"briefings"_s);
        EXPECT_EQ(picker->itemText(100002), u"General"_s);
        EXPECT_EQ(picker->itemData(100002).toString(), u"weekly check #99999"_s);
    }
}

// The picker's rows and the keys they stand for, "All types" first.
TEST(UpdateTypesRows, AKeyFindsItsRowAndARowItsName)
{
    L::setCurrent(L::Language::En);
    UpdateTypes types;
    types.setKeys({u"marketing"_s, u"ops digest"_s});
    EXPECT_EQ(types.rowCount(), 3);
    EXPECT_EQ(types.rowOf(QString()), 0);
    EXPECT_EQ(types.rowOf(u"ops digest"_s), 2);
    EXPECT_EQ(types.rowOf(u"sales"_s), -1);
    EXPECT_EQ(types.data(types.index(1), Qt::DisplayRole).toString(), u"Marketing"_s);
    EXPECT_EQ(types.data(types.index(2), Qt::DisplayRole).toString(), u"General"_s);
    EXPECT_EQ(types.data(types.index(2), Qt::UserRole).toString(), u"ops digest"_s);
    EXPECT_TRUE(types.data(types.index(0), Qt::UserRole).toString().isEmpty());
    EXPECT_FALSE(types.data(types.index(3), Qt::DisplayRole).isValid());
}

} // namespace

} // namespace update_types_test
