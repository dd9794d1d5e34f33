#include <QLabel>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/placeholder.h"
#include "app/mac_page.h"
#include "app/placeholder_page.h"
#include "app/session.h"
#include "app/surface.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace {

QSet<Surface> everySurface()
{
    return QSet<Surface>(Surface::allCases().cbegin(), Surface::allCases().cend());
}

// ---- identifiers

struct RawCase
{
    const char *name;
    QString raw;
    // Empty when the identifier must be refused.
    std::optional<Surface> expected;
};

class SurfaceFromRaw : public testing::TestWithParam<RawCase>
{
};

TEST_P(SurfaceFromRaw, TakesExactlyTheIdentifiers)
{
    const std::optional<Surface> found = Surface::fromRaw(GetParam().raw);
    // Comparing has_value first makes the dereference below sound: once found holds a surface,
    // expected holds one too.
    ASSERT_EQ(found.has_value(), GetParam().expected.has_value());
    if (found) {
        EXPECT_EQ(found->rawValue(), GetParam().expected->rawValue());
    }
}

// Case and dashes count, and no single spelling rule covers them all: "learning-loops" is dashed
// while "liveCoach" is in camel case. A refused row is the near miss of a real identifier, the
// empty string, or a page that is no surface.
INSTANTIATE_TEST_SUITE_P(Values, SurfaceFromRaw,
    testing::Values(RawCase {"dashedLoops", u"learning-loops"_s, Surface::LearningLoops},
        RawCase {"camelLoops", u"learningLoops"_s, std::nullopt},
        RawCase {"camelWatcher", u"cyberWatcher"_s, std::nullopt},
        RawCase {"dashedWatcher", u"cyber-watcher"_s, Surface::CyberWatcher},
        RawCase {"camelCoach", u"liveCoach"_s, Surface::LiveCoach},
        RawCase {"portal", u"api-portal"_s, Surface::ApiPortal},
        RawCase {"board", u"agents-board"_s, Surface::AgentsBoard},
        RawCase {"capitalised", u"Chat"_s, std::nullopt}, RawCase {"empty", QString(), std::nullopt},
        RawCase {"settingsIsNoSurface", u"settings"_s, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

// The round trip shows that fromRaw knows each listed surface; the set shows that no two share an
// identifier, since a repeat would leave fewer than 26 entries.
TEST(Surface, EveryIdentifierLeadsBackToItsOwnPage)
{
    ASSERT_EQ(Surface::allCases().size(), 26);
    QSet<QString> seen;
    for (const Surface surface : Surface::allCases()) {
        EXPECT_EQ(Surface::fromRaw(surface.rawValue()), surface) << surface.rawValue().toStdString();
        seen.insert(surface.rawValue());
    }
    EXPECT_EQ(seen.size(), 26);
}

// ---- titles

struct TitleCase
{
    const char *name;
    Surface surface;
    QString lang; // empty: qv.lang unset, the device prefers Hebrew
    QString expected;
};

class SurfaceTitle : public testing::TestWithParam<TitleCase>
{
protected:
    void TearDown() override
    {
        // The device languages are an override for the whole process; left in place, they would
        // decide the titles of later tests that have no language set.
        L::setDeviceLanguagesForTesting(std::nullopt);
        L::setCurrent(L::Language::En);
    }
};

TEST_P(SurfaceTitle, IsReadInTheLanguageOfTheMoment)
{
    const TitleCase &row = GetParam();
    if (row.lang.isEmpty()) {
        // The key has to be absent for the device's languages to decide. With he-IL as the one
        // device language, the Plugins row expects the Hebrew title.
        Defaults::remove(u"qv.lang"_s);
        L::setDeviceLanguagesForTesting(QStringList {u"he-IL"_s});
    } else {
        Defaults::set(u"qv.lang"_s, row.lang);
    }
    // The setting was written directly and nothing was told of it, so the title has to look the
    // language up at the moment of the call.
    EXPECT_EQ(row.surface.title(), row.expected);
}

// Some titles differ from the surface's name, as Overview reads "Center", and the watcher's is the
// same in Russian and Hebrew. A code without titles of its own, here "fr", gives the English one.
INSTANTIATE_TEST_SUITE_P(Values, SurfaceTitle,
    testing::Values(TitleCase {"chatEnglish", Surface::Chat, u"en"_s, u"Chat"_s},
        TitleCase {"chatHebrew", Surface::Chat, u"he"_s, u"שיחה"_s},
        TitleCase {"chatRussianFromTheTable", Surface::Chat, u"ru"_s, u"Чат"_s},
        TitleCase {"overviewIsTheCenter", Surface::Overview, u"en"_s, u"Center"_s},
        TitleCase {"claudeRussian", Surface::Claude, u"ru"_s, u"Аккаунты Claude"_s},
        TitleCase {"vaultRussian", Surface::Vault, u"ru"_s, u"Хранилище"_s},
        TitleCase {"watcherRussian", Surface::CyberWatcher, u"ru"_s, u"Dizuz-ER Udezaru"_s},
        TitleCase {"watcherHebrew", Surface::CyberWatcher, u"he"_s, u"Dizuz-ER Udezaru"_s},
        TitleCase {"storeHebrew", Surface::Store, u"he"_s, u"אפליקציות Palivondra"_s},
        TitleCase {"loopsRussian", Surface::LearningLoops, u"ru"_s, u"Системы решений"_s},
        TitleCase {"coachEnglish", Surface::LiveCoach, u"en"_s, u"Earpiece Agent"_s},
        TitleCase {"unknownCodeIsEnglish", Surface::AgentsBoard, u"fr"_s, u"Agents Board"_s},
        TitleCase {"deviceDecidesWhenUnset", Surface::Plugins, QString(), u"תוספים"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct GroupCase
{
    const char *name;
    SurfaceGroup group;
    QString lang;
    QString expected;
};

class GroupTitle : public testing::TestWithParam<GroupCase>
{
protected:
    // The row wrote the language setting, so English is put back for the tests that follow.
    void TearDown() override { L::setCurrent(L::Language::En); }
};

TEST_P(GroupTitle, IsReadInTheLanguageOfTheMoment)
{
    Defaults::set(u"qv.lang"_s, GetParam().lang);
    EXPECT_EQ(GetParam().group.title(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, GroupTitle,
    testing::Values(
        GroupCase {"decisionsEnglish", SurfaceGroup::Decisions, u"en"_s, u"Decisions & Plugins"_s},
        GroupCase {"workHebrew", SurfaceGroup::Work, u"he"_s, u"עבודה"_s},
        GroupCase {"systemRussian", SurfaceGroup::System, u"ru"_s, u"Система"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the access rule, asked of a real session signed in against the stand-in

struct AccessCase
{
    const char *name;
    QString user;
    QString role;
    QStringList pages;
    bool voiceLive;
    QSet<Surface> expected; // empty: every surface
};

// Takes WithParamInterface rather than TestWithParam because StandinTest already brings the test
// base class; a second one would make the fixture ambiguous.
class SurfaceAccess : public StandinTest, public testing::WithParamInterface<AccessCase>
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        L::setCurrent(L::Language::En);
        Session::resetForTesting();
    }
    void TearDown() override
    {
        Session::resetForTesting();
        StandinTest::TearDown();
    }
};

TEST_P(SurfaceAccess, OpensExactlyTheAccountsPages)
{
    const AccessCase &row = GetParam();
    // The role, pages and voice flag are in place before the sign-in, so the session is admitted
    // with the row's account.
    standin().addUser(row.user, u"pass"_s, row.role);
    standin().setAccount(row.user, row.pages, row.user + u"@example.com"_s, row.voiceLive);
    run(Session::shared().signIn(row.user, u"pass"_s));
    // Without a session that is inside, the answers below would say nothing about the account, so
    // the test stops here.
    ASSERT_EQ(Session::shared().gate(), Session::Gate::inside());

    QSet<Surface> allowed;
    for (const Surface surface : Surface::allCases()) {
        if (surface.allowed(Session::shared()))
            allowed.insert(surface);
    }
    // An empty set stands for all surfaces, so a row cannot express an account that may open none.
    const QSet<Surface> expected = row.expected.isEmpty() ? everySurface() : row.expected;
    QStringList extra;
    QStringList missing;
    // Walks the list of surfaces and not the two sets, whose order is unspecified, so a failure
    // names the pages in a steady order.
    for (const Surface surface : Surface::allCases()) {
        if (allowed.contains(surface) && !expected.contains(surface))
            extra.append(surface.rawValue());
        if (!allowed.contains(surface) && expected.contains(surface))
            missing.append(surface.rawValue());
    }
    EXPECT_TRUE(extra.isEmpty()) << "allowed too: " << extra.join(u' ').toStdString();
    EXPECT_TRUE(missing.isEmpty()) << "refused: " << missing.join(u' ').toStdString();
}

const QSet<Surface> everyone = {Surface::Chat, Surface::Updates, Surface::Store};

// Works on a copy, so the shared set stays as it is; naming a surface that is already in it
// changes nothing.
QSet<Surface> everyonePlus(std::initializer_list<Surface> more)
{
    QSet<Surface> set = everyone;
    for (const Surface surface : more)
        set.insert(surface);
    return set;
}

// Page keys are not surface identifiers: "loops" opens learning-loops, "site-apis" opens
// api-portal, and "devices" opens two surfaces. Voice follows the live voice flag, and its key
// alone opens nothing. An admin with "tasks" gets the three common pages plus Tasks, four in all,
// while the owner role, or the user name "owner" with a plain role, opens everything.
INSTANTIATE_TEST_SUITE_P(Values, SurfaceAccess,
    testing::Values(AccessCase {"plainUser", u"pat"_s, u"user"_s, {}, false, everyone},
        AccessCase {
            "grantedPlugins", u"pat"_s, u"user"_s, {u"plugins"_s}, false, everyonePlus({Surface::Plugins})},
        AccessCase {"grantedDevicesOpensTheWatcherToo", u"pat"_s, u"user"_s, {u"devices"_s}, false,
            everyonePlus({Surface::Devices, Surface::CyberWatcher})},
        AccessCase {"liveVoice", u"pat"_s, u"user"_s, {}, true, everyonePlus({Surface::Voice})},
        AccessCase {"voiceKeyWithoutLiveVoice", u"pat"_s, u"user"_s, {u"voice"_s}, false, everyone},
        AccessCase {
            "loopsKey", u"pat"_s, u"user"_s, {u"loops"_s}, false, everyonePlus({Surface::LearningLoops})},
        AccessCase {
            "siteApisKey", u"pat"_s, u"user"_s, {u"site-apis"_s}, false, everyonePlus({Surface::ApiPortal})},
        AccessCase {"adminKeyOpensNoOwnerPage", u"pat"_s, u"user"_s,
            {u"admin"_s, u"agentic"_s, u"agents-board"_s}, false, everyone},
        AccessCase {
            "adminRoleIsNoOwner", u"pat"_s, u"admin"_s, {u"tasks"_s}, false, everyonePlus({Surface::Tasks})},
        AccessCase {"owner", u"pat"_s, u"owner"_s, {}, false, {}},
        AccessCase {"userNamedOwner", u"owner"_s, u"user"_s, {}, false, {}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- page values

struct PageCase
{
    const char *name;
    MacPage a;
    MacPage b;
    bool equal;
};

class MacPageValue : public testing::TestWithParam<PageCase>
{
};

TEST_P(MacPageValue, ComparesAndHashesByPage)
{
    const PageCase &row = GetParam();
    EXPECT_EQ(row.a == row.b, row.equal);
    // Equal pages must hash alike or a QSet would keep both. Differing hashes for unequal pages
    // are more than a hash has to promise; the check holds for these fixed pairs with the fixed
    // seed 7.
    if (row.equal) {
        EXPECT_EQ(qHash(row.a, 7), qHash(row.b, 7));
    } else {
        EXPECT_NE(qHash(row.a, 7), qHash(row.b, 7));
    }
}

INSTANTIATE_TEST_SUITE_P(Values, MacPageValue,
    testing::Values(
        PageCase {"sameSurface", MacPage::surface(Surface::Chat), MacPage::surface(Surface::Chat), true},
        PageCase {"otherSurface", MacPage::surface(Surface::Chat), MacPage::surface(Surface::Tasks), false},
        PageCase {"surfaceAndSettings", MacPage::surface(Surface::Chat), MacPage::settings(), false},
        PageCase {"surfaceAndBuilds", MacPage::surface(Surface::Chat), MacPage::builds(), false},
        PageCase {"settingsAndBuilds", MacPage::settings(), MacPage::builds(), false},
        PageCase {"settingsItself", MacPage::settings(), MacPage::settings(), true},
        PageCase {"buildsItself", MacPage::builds(), MacPage::builds(), true}),
    [](const auto &row) { return std::string(row.param.name); });

// 26 surfaces plus settings and builds make 28; the second Chat and the second settings must be
// recognised as already there.
TEST(MacPage, ServesAsASetKey)
{
    QSet<MacPage> pages;
    for (const Surface surface : Surface::allCases())
        pages.insert(MacPage::surface(surface));
    pages.insert(MacPage::settings());
    pages.insert(MacPage::builds());
    pages.insert(MacPage::surface(Surface::Chat));
    pages.insert(MacPage::settings());
    EXPECT_EQ(pages.size(), 28);
}

// ---- page views

class SurfaceView : public testing::Test
{
protected:
    void TearDown() override
    {
        // An installed builder stays until it is removed, so without this the placeholder test
        // would get the label if it ran later.
        Surface::uninstall(Surface::Memory);
        L::setCurrent(L::Language::En);
    }
};

TEST_F(SurfaceView, APageNotBuiltYetSaysSoInTheInterfaceLanguage)
{
    L::setCurrent(L::Language::He);
    // The view is built without a parent, so the test owns it and the pointer deletes it.
    std::unique_ptr<QWidget> page(Surface(Surface::Memory).view());
    EXPECT_EQ(page->objectName(), u"page.memory"_s);
    auto *placeholder = page->findChild<Placeholder *>();
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->titleLabel()->text(), u"זיכרון"_s);
    EXPECT_EQ(placeholder->detailLabel()->text(), u"עדיין לא זמין"_s);
}

TEST_F(SurfaceView, AnInstalledPageTakesThePlaceholdersPlace)
{
    int built = 0;
    // The builder holds a reference to a local counter, so it must not run once this test's body
    // has ended; TearDown removes it.
    Surface::install(Surface::Memory, [&built](QWidget *parent) {
        ++built;
        auto *page = new QLabel(parent);
        page->setObjectName(u"memory.page"_s);
        return page;
    });
    // Both pages are kept alive together, so different addresses prove two widgets; had the first
    // been deleted, the second could have reused its address.
    std::unique_ptr<QWidget> first(Surface(Surface::Memory).view());
    std::unique_ptr<QWidget> second(Surface(Surface::Memory).view());
    EXPECT_EQ(first->objectName(), u"memory.page"_s);
    EXPECT_NE(first.get(), second.get()); // a fresh page each time
    EXPECT_EQ(built, 2);
    // Installing a builder affects the one surface it names: the vault still gives its own default
    // page.
    std::unique_ptr<QWidget> other(Surface(Surface::Vault).view());
    EXPECT_EQ(other->objectName(), u"page.vault"_s);
}

} // namespace
