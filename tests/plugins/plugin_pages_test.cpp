/*
 * Clicks the router plugin's row inside a page stack and checks which page opens: the one built by
 * a factory registered on PluginPages, or the placeholder when no factory is set. The fixture sets
 * English first because the page title is compared as English text, and it clears the registered
 * factory afterwards. A separate test compares the row's own static title and line across three
 * languages.
 */
#include <QAbstractButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

#include "core/lang.h"
#include "kit/page_stack.h"
#include "plugins/models/plugin_neighbours.h"
#include "plugins/records/plugin_pages.h"

using namespace Qt::StringLiterals;

namespace plugin_pages_test {

namespace {

// Whether the decisions feature has set the router page or not.
struct RouterRowCase
{
    const char *name;
    bool factory;
    QString page;
};

class RouterRowOpens : public testing::TestWithParam<RouterRowCase>
{
protected:
    void SetUp() override { L::setCurrent(L::Language::En); }
    void TearDown() override
    {
        // The factory is registered through a static call and outlives the case, so without this
        // reset the no_factory row could open the page.router-made left by factory_set.
        PluginPages::setRouterPage({});
        window.reset();
    }

    std::unique_ptr<QWidget> window;
};

TEST_P(RouterRowOpens, TheSetPageElseThePlaceholder)
{
    if (GetParam().factory)
        PluginPages::setRouterPage([] {
            auto *page = new QWidget;
            page->setObjectName(u"page.router-made"_s);
            return page;
        });
    window = std::make_unique<QWidget>();
    auto *root = new QWidget;
    auto *row = new RuxRouterPluginRow;
    (new QVBoxLayout(root))->addWidget(row);
    auto *stack = new PageStack(root, u"Plugins"_s, u"plugins"_s, window.get());
    EXPECT_EQ(row->objectName(), u"plugins.rux-router"_s);
    auto *button = row->findChild<QAbstractButton *>(u"plugins.open.rux-router"_s);
    ASSERT_NE(button, nullptr);
    button->click();
    ASSERT_EQ(stack->depth(), 1);
    EXPECT_EQ(stack->current()->objectName(), GetParam().page);
    EXPECT_EQ(stack->title(), u"Message Router Learning"_s);
}

INSTANTIATE_TEST_SUITE_P(Rows, RouterRowOpens,
    testing::Values(RouterRowCase {"factory_set", true, u"page.router-made"_s},
        RouterRowCase {"no_factory", false, u"page.rux-router"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(RouterRowText, StatesTheFixedScheduleInEachLanguage)
{
    L::setCurrent(L::Language::He);
    EXPECT_EQ(RuxRouterPluginRow::line(), u"לומד כל 4 הצבעות, ומשתפר גם לבד כל 3 ימים"_s);
    L::setCurrent(L::Language::Ru);
    EXPECT_EQ(RuxRouterPluginRow::title(), u"Обучение маршрутизатора сообщений"_s);
    // English goes last so that the shared language is not left on Russian for whatever runs next.
    L::setCurrent(L::Language::En);
    EXPECT_EQ(RuxRouterPluginRow::line(), u"Learns every 4 votes, and improves on its own every 3 days"_s);
}

} // namespace

} // namespace plugin_pages_test
