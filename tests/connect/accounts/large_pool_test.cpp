#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPixmap>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "connect/accounts/account_page.h"
#include "connect/accounts/account_page_fixture.h"
#include "connect/accounts/claude_page.h"
#include "connect/accounts/codex_page.h"
#include "kit/card.h"
#include "platform/app_phase.h"
#include "support/thread_clock.h"

using namespace Qt::StringLiterals;

namespace large_pool_test {

namespace {

using account_pages::claudePool;
using account_pages::claudeSlot;
using account_pages::codexPool;

constexpr int slotCount = 20'000;

struct PoolCase
{
    const char *name;
    QString prefix; // of the cards' objectNames
    QString poolPath;
    std::function<std::unique_ptr<AccountPage>()> make;
    std::function<QByteArray(const QJsonArray &slots)> pool;
    std::function<qsizetype(const AccountPage &)> slotsHeld;
};

// A failing row names its page, not its bytes.
void PrintTo(const PoolCase &row, std::ostream *out)
{
    *out << row.name;
}

class LargePool : public SignedInTest, public testing::WithParamInterface<PoolCase>
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        AppPhase::shared().setActiveForTesting(true);
    }
    void TearDown() override
    {
        page.reset();
        AppPhase::shared().setActiveForTesting(std::nullopt);
        SignedInTest::TearDown();
    }

    // The slot cards that exist now.
    int cards() const
    {
        const QRegularExpression slotName(u"^"_s + GetParam().prefix + u"-slot-\\d+$"_s);
        return int(page->findChildren<Card *>(slotName).size());
    }

    std::unique_ptr<AccountPage> page;
};

// A page once made a card for every slot of the pool at once, and laid the page out again for
// each: a pool of thousands froze the app for many seconds. It makes the cards in sight now, and
// the main thread's processor time for the whole showing (the reply is decoded on a worker) stays
// far below what the freeze took.
TEST_P(LargePool, TwentyThousandSlotsMakeOnlyTheCardsInSight)
{
    const PoolCase &row = GetParam();
    QJsonArray slots;
    for (int i = 1; i <= slotCount; ++i)
        slots.append(claudeSlot(i, u"user%1@example.com"_s.arg(i), i % 3 != 0));
    standin().answer(row.poolPath, 200, row.pool(slots));
    const ThreadClock clock;
    page = row.make();
    page->resize(560, 900);
    page->show();
    ASSERT_TRUE(
        waitUntil([&] { return row.slotsHeld(*page) == slotCount && !page->loading(); }, 4 * patientMs));
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->grab().isNull());
    const qint64 spent = clock.elapsed();
    RecordProperty("main_thread_ms", int(spent));
    EXPECT_LT(spent, 1500);
    EXPECT_GT(cards(), 0) << "the first cards are on screen";
    EXPECT_LT(cards(), 40) << "only the cards in or near sight exist";
    const QWidget *first = page->findChild<QWidget *>(row.prefix + u"-slot-1"_s);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(page->findChild<QWidget *>(row.prefix + u"-slot-"_s + QString::number(slotCount)));
}

INSTANTIATE_TEST_SUITE_P(Pages, LargePool,
    testing::Values(PoolCase {"Codex", u"codex"_s, u"webapi/codex-accounts"_s,
                        [] { return std::make_unique<CodexAccountsView>(); },
                        [](const QJsonArray &slots) { return codexPool(slots); },
                        [](const AccountPage &page) {
                            const auto &pool = static_cast<const CodexAccountsView &>(page).pool();
                            return pool ? pool->slots.size() : qsizetype(-1);
                        }},
        PoolCase {"Claude", u"claude"_s, u"webapi/claude-accounts"_s,
            [] { return std::make_unique<ClaudeAccountsView>(); },
            [](const QJsonArray &slots) {
                // An administrator's pool, with a seat to pick for every slot.
                QJsonArray seats;
                for (qsizetype i = 0; i < slots.size(); ++i)
                    seats.append(QJsonObject {{u"scope"_s, u"seat-%1"_s.arg(i)},
                        {u"username"_s, u"person%1"_s.arg(i)}, {u"mode"_s, i % 2 ? u"byo"_s : u"shared"_s}});
                return claudePool(true, u"byo"_s, u"seat-1"_s, slots, seats);
            },
            [](const AccountPage &page) {
                const auto &pool = static_cast<const ClaudeAccountsView &>(page).pool();
                return pool ? pool->slots.size() : qsizetype(-1);
            }}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace large_pool_test
