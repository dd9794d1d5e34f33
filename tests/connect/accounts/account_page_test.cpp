#include "connect/accounts/account_page.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/lang.h"
#include "net/api.h"
#include "net/screen.h"
#include "connect/accounts/account_page_fixture.h"
#include "connect/accounts/claude_page.h"
#include "connect/accounts/codex_page.h"
#include "support/shell_styled.h"
#include "support/shots.h"

using namespace Qt::StringLiterals;

namespace account_page_test {

namespace {

using account_pages::claudePool;
using account_pages::claudeSlot;
using account_pages::codexPool;

// One of the two pages, as the cases both must get right see it.
struct PageKind
{
    const char *name;
    QString prefix; // of the page's objectNames
    QString poolPath; // as the stand-in compares it, without the query
    std::function<std::unique_ptr<AccountPage>()> make;
    // The numbers of the slots of the pool on screen; none without a pool.
    std::function<std::optional<QList<int>>(const AccountPage &)> slots;
    // A pool of `slots` as the service sends it, offered to the user.
    std::function<QByteArray(const QJsonArray &slots)> pool;
    std::function<QCoro::Task<bool>()> visible;
    int storedSlots; // of the stand-in's own pool
    int readsWhenShownAgain;
    int shotHeight;
    // Picks another seat's pool and waits for it, on the page that has seats.
    std::function<bool(AccountPage &)> pickSeat;
};

template <typename Page> std::optional<QList<int>> slotNumbers(const AccountPage &page)
{
    const auto &pool = static_cast<const Page &>(page).pool();
    if (!pool)
        return std::nullopt;
    QList<int> numbers;
    for (const ClaudeSlot &slot : pool->slots)
        numbers << slot.slot;
    return numbers;
}

const PageKind claude {"Claude", u"claude"_s, u"webapi/claude-accounts"_s,
    [] { return std::make_unique<ClaudeAccountsView>(); }, slotNumbers<ClaudeAccountsView>,
    [](const QJsonArray &slots) { return claudePool(false, u"byo"_s, QString(), slots); },
    [] { return ClaudeAccountsView::visible(); }, 4, 1, 1300,
    [](AccountPage &page) {
        auto &claudePage = static_cast<ClaudeAccountsView &>(page);
        claudePage.pickSeat(u"seat-member"_s);
        return waitUntil(
            [&] { return claudePage.pool() && claudePage.pool()->scope == u"seat-member"_s; }, 3000);
    }};
const PageKind codex {"Codex", u"codex"_s, u"webapi/codex-accounts"_s,
    [] { return std::make_unique<CodexAccountsView>(); }, slotNumbers<CodexAccountsView>,
    [](const QJsonArray &slots) { return codexPool(slots); }, [] { return CodexAccountsView::visible(); }, 5,
    0, 1180, {}};

template <typename Row> std::string pageRowName(const testing::TestParamInfo<Row> &row)
{
    return std::string(row.param.page.name) + row.param.name;
}

// A case of a table that both pages must get right, on one of them.
template <typename Case> struct OnPage
{
    PageKind page;
    const char *name;
    Case each;
};

// Every case of `cases` on each page, named after the page and the case.
template <typename Cases> auto onBothPages(const Cases &cases)
{
    using Case = std::decay_t<decltype(*std::begin(cases))>;
    std::vector<OnPage<Case>> rows;
    for (const PageKind &page : {claude, codex}) {
        for (const auto &each : cases)
            rows.push_back({page, each.name, each});
    }
    return rows;
}

// A failing row names its page and its case, not its bytes.
template <typename Row>
requires requires(const Row &row)
{
    row.page.name;
}
void PrintTo(const Row &row, std::ostream *out)
{
    *out << row.page.name << row.name;
}

// The page of a row, shown as a user sees it.
template <typename Row>
class AccountPages : public account_pages::AccountPageTest<AccountPage>,
                     public testing::WithParamInterface<Row>
{
protected:
    const PageKind &kind() const { return this->GetParam().page; }
    std::unique_ptr<AccountPage> make() const override { return kind().make(); }
    int loads() { return standin().count(kind().poolPath); }
};

// A load that fails: its text in place of the cards, the pool kept, until a load succeeds.
struct FailureCase
{
    const char *name;
    int status;
    QByteArray body;
    QString shown;
};

const FailureCase failureCases[] = {
    {"Reason", 409, R"({"error":"busy","detail":"Pool is moving."})", u"Pool is moving."_s},
    {"EmptyReasonSaysTheStatus", 500, "", u"HTTP 500"_s},
    {"ErrorWordWithoutDetail", 403, R"({"error":"forbidden"})", u"forbidden"_s},
    {"Malformed", 200, R"({"slots":"many"})",
        u"The server answered in an unexpected shape: slots is not Array<ClaudeSlot>"_s},
};

using LoadFailure = AccountPages<OnPage<FailureCase>>;

TEST_P(LoadFailure, ReplacesTheContentUntilALoadSucceeds)
{
    const FailureCase &row = GetParam().each;
    const QString firstSlot = kind().prefix + u"-slot-1"_s;
    show();
    ASSERT_TRUE(settle());
    standin().answer(kind().poolPath, row.status, row.body, "application/json", 1);
    run(page->reload());
    EXPECT_EQ(page->failure(), row.shown);
    EXPECT_TRUE(kind().slots(*page)) << "the last pool is kept";
    auto *failure = page->screen()->findChild<QLabel *>(u"screen.failure"_s);
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->isVisible());
    EXPECT_EQ(failure->text(), row.shown);
    EXPECT_FALSE(shown(firstSlot));
    run(page->reload());
    EXPECT_TRUE(page->failure().isEmpty());
    // Cards added to a shown page appear on the next turn of the event loop.
    EXPECT_TRUE(waitUntil([&] { return shown(firstSlot); }));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LoadFailure, testing::ValuesIn(onBothPages(failureCases)), pageRowName<OnPage<FailureCase>>);

// The page's own pool from an earlier visit shows at once, without the spinner; the Claude page
// reads it again each time it shows, the Codex page only the first time.
struct PageRow
{
    PageKind page;
    const char *name;
};

using StoredPool = AccountPages<PageRow>;

TEST_P(StoredPool, ShowsAtOnceWithoutTheSpinner)
{
    {
        const std::unique_ptr<AccountPage> first = kind().make();
        EXPECT_TRUE(first->screen()->loading()) << "nothing stored yet: the spinner";
        run(first->reload());
    }
    AccountPage &again = show();
    EXPECT_FALSE(again.screen()->loading());
    const std::optional<QList<int>> slots = kind().slots(again);
    ASSERT_TRUE(slots);
    EXPECT_EQ(slots->size(), kind().storedSlots);
    EXPECT_TRUE(shown(kind().prefix + u"-slot-1"_s));
    ASSERT_TRUE(settle());
    const int before = loads();
    page->hide();
    page->show();
    const int wanted = before + kind().readsWhenShownAgain;
    ASSERT_TRUE(waitUntil([&] { return loads() == wanted; }));
    // A read of the test's own, sent after the showing, reaches the service after any the page sent.
    run(API::raw(kind().poolPath, "GET", 10));
    EXPECT_EQ(loads(), wanted + 1) << "the page's reads and the test's own";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StoredPool, testing::Values(PageRow {claude, ""}, PageRow {codex, ""}), pageRowName<PageRow>);

// Two loads in flight: the older reply, arriving last, is dropped.
using OverlappingLoads = AccountPages<PageRow>;

TEST_P(OverlappingLoads, OnlyTheNewestIsShown)
{
    show();
    ASSERT_TRUE(settle());
    QJsonArray older;
    older.append(QJsonObject {{u"slot"_s, 7}, {u"email"_s, u"older@example.com"_s}});
    QJsonArray newer;
    newer.append(QJsonObject {{u"slot"_s, 8}, {u"email"_s, u"newer@example.com"_s}});
    standin().delay(kind().poolPath, 300, 1);
    standin().answer(kind().poolPath, 200, kind().pool(older), "application/json", 1);
    standin().answer(kind().poolPath, 200, kind().pool(newer), "application/json", 1);
    bool firstDone = false;
    const int asked = standin().count(kind().poolPath);
    QCoro::connect(page->reload(), page.get(), [&] { firstDone = true; });
    // The first reload's read takes the held, older answer.
    ASSERT_TRUE(waitUntil([&] { return standin().count(kind().poolPath) > asked; }));
    run(page->reload());
    ASSERT_TRUE(waitUntil([&] { return firstDone; }));
    const std::optional<QList<int>> slots = kind().slots(*page);
    ASSERT_TRUE(slots);
    ASSERT_EQ(slots->size(), 1);
    EXPECT_EQ(slots->first(), 8) << "the older reply arrived last and was dropped";
    EXPECT_TRUE(shown(kind().prefix + u"-slot-8"_s));
    EXPECT_FALSE(find(kind().prefix + u"-slot-7"_s));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OverlappingLoads, testing::Values(PageRow {claude, ""}, PageRow {codex, ""}), pageRowName<PageRow>);

// In Hebrew an address reads left to right; a slot's name in our own words follows the page.
struct DirectionRow
{
    PageKind page;
    const char *name;
    QByteArray reply; // empty: the stand-in's own pool
    int wordsSlot;
    QString words;
};

using NameDirection = AccountPages<DirectionRow>;

TEST_P(NameDirection, AddressLeftToRightOurWordsWithThePage)
{
    const DirectionRow &row = GetParam();
    L::setCurrent(L::Language::He);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    if (!row.reply.isEmpty())
        standin().answer(kind().poolPath, 200, row.reply);
    show();
    ASSERT_TRUE(settle());
    const QString address = kind().prefix + u"-name-1"_s;
    const QString words = kind().prefix + u"-name-"_s + QString::number(row.wordsSlot);
    ASSERT_TRUE(find(address));
    EXPECT_EQ(find(address)->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(text(words), row.words);
    ASSERT_TRUE(find(words));
    EXPECT_EQ(find(words)->layoutDirection(), Qt::RightToLeft);
}

INSTANTIATE_TEST_SUITE_P(Rows, NameDirection,
    testing::Values(
        DirectionRow {claude, "EmptySlot",
            claudePool(false, u"byo"_s, QString(),
                QJsonArray {claudeSlot(1, u"dana@example.com"_s), claudeSlot(2, QString(), false)}),
            2, u"מקום פנוי"_s},
        DirectionRow {codex, "NumberedAccount", {}, 4, u"חשבון 4"_s}),
    pageRowName<DirectionRow>);

// visible(): the bare pool's flag; false on anything else.
struct VisibleRow
{
    PageKind page;
    const char *name;
    const char *user; // null: the demo owner the fixture signed in
    int status;
    QByteArray reply; // empty: the stand-in's own pool
    bool expected;
};

using Visible = AccountPages<VisibleRow>;

TEST_P(Visible, AnswersTheFlagOrFalse)
{
    const VisibleRow &row = GetParam();
    if (row.user)
        signIn(QString::fromLatin1(row.user));
    if (row.status != 0)
        standin().answer(kind().poolPath, row.status, row.reply);
    EXPECT_EQ(run(kind().visible()), row.expected);
    EXPECT_TRUE(standin().last(kind().poolPath).query.isEmpty()) << "the bare page";
}

INSTANTIATE_TEST_SUITE_P(Rows, Visible,
    testing::Values(VisibleRow {claude, "Offered", nullptr, 0, {}, true},
        VisibleRow {claude, "NotOffered", nullptr, 200, R"({"visible":false})", false},
        VisibleRow {claude, "Refused", nullptr, 500, R"({"detail":"down"})", false},
        VisibleRow {claude, "Malformed", nullptr, 200, R"({"visible":"yes"})", false},
        VisibleRow {claude, "SignedOut", nullptr, 401, {}, false},
        VisibleRow {codex, "Offered", "demo", 0, {}, true},
        VisibleRow {codex, "NotOffered", "member", 0, {}, false},
        VisibleRow {codex, "Null", "demo", 200, "null", false},
        VisibleRow {codex, "Refused", "demo", 500, R"({"detail":"down"})", false},
        VisibleRow {codex, "Malformed", "demo", 200, R"({"visible":"yes"})", false}),
    pageRowName<VisibleRow>);

// The pages in every look, for people to look at; the Claude page with a seat picked too.
using PageShots = AccountPages<OnPage<ShotCase>>;

TEST_P(PageShots, ThePage)
{
    const ShellStyled styled; // stock controls as the app draws them
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam().each, kind().prefix, dataFolder() + u"/shots"_s);
    show();
    page->resize(560, kind().shotHeight);
    ASSERT_TRUE(settle());
    shots.save(*page, u"page"_s);
    if (kind().pickSeat) {
        ASSERT_TRUE(kind().pickSeat(*page));
        shots.save(*page, u"seat"_s);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Looks, PageShots, testing::ValuesIn(onBothPages(everyLook())), pageRowName<OnPage<ShotCase>>);

} // namespace

} // namespace account_page_test
