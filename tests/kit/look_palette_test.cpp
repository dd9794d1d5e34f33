/*
 * Checks how the look of the app is settled: whether day or night tones are in force, which skin
 * is current, and which colour a status word gets. The state under test is shared by the whole
 * process (stored defaults, the static settings of Appearance and Skins, the application palette),
 * so the fixtures built on LookTest reset it around their tests. Tests drive that state through
 * Appearance, Skins, Defaults and LookStore, then read colours back or count the signals of the
 * shared LookStore. Tables of cases feed the parameterised tests, and each case's name becomes
 * part of its test name.
 */
#include <QApplication>
#include <QSignalSpy>

#include <cmath>

#include <gtest/gtest.h>

#include "core/defaults.h"
#include "kit/appearance.h"
#include "kit/appearance_host.h"
#include "kit/ink.h"
#include "kit/look_store.h"
#include "kit/skins.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace {

// Every test starts from a fresh device: nothing stored, basalt, auto on a light system.
class LookTest : public testing::Test
{
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    // Runs on both sides of a test, so a test can rely on a fresh start and leaves nothing behind
    // for suites without this fixture. It does not touch qv.lang; a test that changes the language
    // has to tidy up itself.
    static void reset()
    {
        // The stored values go first, so that a reset below that reads the store finds nothing
        // there.
        Defaults::remove(u"qv.skin"_s);
        Defaults::remove(u"qv.appearance"_s);
        Skins::forgetForTesting();
        // No value lifts the forced answer a test may have left, and the platform's own answer
        // counts again.
        Appearance::setSystemDarkForTesting(std::nullopt);
        Appearance::resetForTesting();
        // A default palette sets no colour roles of its own, so this drops what a test had
        // installed and leaves the system's colours.
        QApplication::setPalette(QPalette());
    }
};

// --- Which tone shows -------------------------------------------------------------------

struct ToneCase
{
    const char *name;
    QString appearance;
    // Input: what the system is made to answer, which matters when the appearance does not force a
    // tone.
    bool systemDark;
    // Expected result: true when night tones must show.
    bool night;
};
class ToneInForce : public LookTest, public testing::WithParamInterface<ToneCase>
{
};

// Each resolved colour is compared with the tone's own day or night half, so the test holds
// whatever the skin's colours are. For dayWhileSystemIsDark, the system says dark but the mode is
// day, so the shell must resolve to shell.day(). The shadow check works both ways: alpha must be 0
// by night and above 0 by day.
TEST_P(ToneInForce, SkinAndInkColoursShowTheToneTheAppearancePicks)
{
    const ToneCase &row = GetParam();
    Appearance::setSystemDarkForTesting(row.systemDark);
    Appearance::apply(row.appearance);
    const Tone &shell = Skins::current().shell;
    EXPECT_EQ(shell.resolve(), row.night ? shell.night() : shell.day());
    EXPECT_EQ(Ink::green().resolve(), row.night ? Ink::green().night() : Ink::green().day());
    // By night a card casts no shadow.
    EXPECT_EQ(Ink::lift().resolve().alpha() == 0, row.night);
}

// The mode is matched by exact spelling. "Night" forces nothing: it shows day on a light system
// and night on a dark one, just as auto does, which is why it appears with both.
INSTANTIATE_TEST_SUITE_P(Rows, ToneInForce,
    testing::Values(ToneCase {"autoOnLightSystem", u"auto"_s, false, false},
        ToneCase {"autoOnDarkSystem", u"auto"_s, true, true},
        ToneCase {"dayWhileSystemIsDark", u"day"_s, true, false},
        ToneCase {"nightWhileSystemIsLight", u"night"_s, false, true},
        ToneCase {"capitalNightFollowsTheSystem", u"Night"_s, false, false},
        ToneCase {"capitalNightOnDarkSystem", u"Night"_s, true, true},
        ToneCase {"emptyFollowsTheSystem", u""_s, true, true}),
    [](const auto &row) { return std::string(row.param.name); });

// The count is a running total: forcing night brings it to 1, and it stays there until the return
// to day makes it 2. A step that changes the mode or the system but not the visible tone must add
// nothing.
TEST_F(LookTest, ViewsHearOfAToneChangeOnlyWhenTheToneFlips)
{
    QSignalSpy tone(&LookStore::shared(), &LookStore::toneChanged);
    Appearance::apply(u"day"_s); // the light system already shows day tones
    EXPECT_EQ(tone.count(), 0);
    Appearance::apply(u"night"_s);
    EXPECT_EQ(tone.count(), 1);
    Appearance::apply(u"night"_s);
    EXPECT_EQ(tone.count(), 1);
    Appearance::setSystemDarkForTesting(true); // forced night: the system does not matter
    EXPECT_EQ(tone.count(), 1);
    // The system was made dark two steps earlier, so leaving forced night for auto still shows
    // night and sends no signal.
    Appearance::apply(u"auto"_s);
    EXPECT_EQ(tone.count(), 1);
    Appearance::setSystemDarkForTesting(false); // auto follows the system back to day
    EXPECT_EQ(tone.count(), 2);
}

TEST_F(LookTest, ANightCoverShowsNightTonesWhileItLivesWhateverTheMode)
{
    QSignalSpy tone(&LookStore::shared(), &LookStore::toneChanged);
    Appearance::apply(u"day"_s);
    {
        // The mode is day here, so opening the cover flips the tone and gives the first signal.
        Appearance::NightCover cover;
        EXPECT_TRUE(Appearance::night());
        EXPECT_EQ(tone.count(), 1);
        {
            Appearance::NightCover inner;
            Appearance::apply(u"auto"_s); // a change of mode under the cover shows nothing
            EXPECT_TRUE(Appearance::night());
        }
        EXPECT_TRUE(Appearance::night()); // the outer cover still holds
        EXPECT_EQ(tone.count(), 1);
        // Still covered, so nothing shows yet. When the outer cover ends, the mode set last takes
        // over, day returns and the count reaches 2.
        Appearance::apply(u"day"_s);
    }
    EXPECT_FALSE(Appearance::night());
    EXPECT_EQ(tone.count(), 2);
    // Over a night that is already in force nothing flips either way.
    Appearance::apply(u"night"_s);
    // Taken after night is applied, because that change flips the tone and sends a signal of its
    // own.
    const int before = tone.count();
    {
        Appearance::NightCover cover;
    }
    EXPECT_TRUE(Appearance::night());
    EXPECT_EQ(tone.count(), before);
}

// Auto must read the platform's palette, not the dark palette we installed for "night":
// reading our own would keep the app dark after switching back to auto.
TEST_F(LookTest, AutoAfterNightReadsTheSystemNotOurOwnPalette)
{
    ASSERT_FALSE(Appearance::systemDark()); // the offscreen platform is light
    // A named local, so it lives through all the palette checks below.
    AppearanceHost host;
    Appearance::pick(Appearance::Night);
    ASSERT_TRUE(Appearance::night());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), Skins::current().shell.night());

    // Probed while the installed palette is dark: a probe that read the application's own window
    // colour would answer dark here. The answer must stay light, and the probe must not disturb
    // the forced night palette.
    Appearance::probeSystem();
    EXPECT_FALSE(Appearance::systemDark());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), Skins::current().shell.night());

    Appearance::pick(Appearance::Auto);
    EXPECT_FALSE(Appearance::night());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), Skins::current().shell.day());
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), Skins::current().accent.day());
}

// The text is written straight to the store, as a leftover value would be. "dark" is no alias for
// night. The last check stores a valid word, which shows that Auto is not simply the answer to
// everything.
TEST_F(LookTest, StoredAppearanceOtherThanTheThreeCountsAsAuto)
{
    for (const QString &stored : {u"Night"_s, u""_s, u"dark"_s}) {
        Defaults::set(u"qv.appearance"_s, stored);
        EXPECT_EQ(Appearance::picked(), Appearance::Auto) << stored.toStdString();
    }
    Defaults::set(u"qv.appearance"_s, u"night"_s);
    EXPECT_EQ(Appearance::picked(), Appearance::Night);
}

// --- Skins --------------------------------------------------------------------------------

struct NamedCase
{
    const char *name;
    QString id;
    QString english;
};
// Needs no reset: the lookup is given its id as an argument and the test stores nothing.
class SkinNamed : public testing::TestWithParam<NamedCase>
{
};

TEST_P(SkinNamed, ExactIdOrBasalt)
{
    EXPECT_EQ(Skins::named(GetParam().id).name.en, GetParam().english);
}

// The "Basalt" row would pass with a loose match too, since the fallback has the same name. The
// "Jade" row settles it: ignoring case would find jade, while an exact match falls back to Basalt.
INSTANTIATE_TEST_SUITE_P(Rows, SkinNamed,
    testing::Values(NamedCase {"empty", u""_s, u"Basalt"_s}, NamedCase {"unknown", u"lava"_s, u"Basalt"_s},
        NamedCase {"capitalised", u"Basalt"_s, u"Basalt"_s},
        NamedCase {"capitalisedOther", u"Jade"_s, u"Basalt"_s}, NamedCase {"rose", u"rose"_s, u"Rosé"_s},
        NamedCase {"noir", u"noir"_s, u"Noir Gold"_s}, NamedCase {"neon", u"neon"_s, u"Neon"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct StoredCase
{
    const char *name;
    // Empty means the key is never written, which differs from storing an empty text.
    std::optional<QString> stored;
    QString current;
};
class SkinStored : public LookTest, public testing::WithParamInterface<StoredCase>
{
};

// Writes the id directly rather than through Skins::apply, which would replace an unknown id with
// basalt before it was stored.
TEST_P(SkinStored, CurrentComesFromTheStoredId)
{
    if (GetParam().stored)
        Defaults::set(u"qv.skin"_s, *GetParam().stored);
    EXPECT_EQ(Skins::current().id, GetParam().current);
}

INSTANTIATE_TEST_SUITE_P(Rows, SkinStored,
    testing::Values(StoredCase {"nothingStored", std::nullopt, u"basalt"_s},
        StoredCase {"known", u"jade"_s, u"jade"_s}, StoredCase {"unknown", u"vaporwave"_s, u"basalt"_s},
        StoredCase {"wrongCase", u"Aurora"_s, u"basalt"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(LookTest, ApplyingAnotherSkinStoresItAndAsksForTheDesignPageAgain)
{
    QSignalSpy skin(&LookStore::shared(), &LookStore::skinChanged);
    // Kept from before the change, because the identity must differ once the skin does.
    const QString before = LookStore::shared().identity();
    Skins::apply(u"aurora"_s);
    EXPECT_EQ(Skins::current().id, u"aurora"_s);
    EXPECT_EQ(Defaults::text(u"qv.skin"_s), u"aurora"_s);
    EXPECT_TRUE(Skins::reopenDesign());
    EXPECT_EQ(skin.count(), 1);
    EXPECT_NE(LookStore::shared().identity(), before);
}

// The comparison is with the skin in force, not with the stored text. Basalt is already current by
// fallback, so applying it returns without overwriting "nonsense", raising the flag or sending a
// signal.
TEST_F(LookTest, ApplyingTheCurrentSkinWritesNothingAndKeepsTheFlag)
{
    Defaults::set(u"qv.skin"_s, u"nonsense"_s); // current is basalt by fallback
    QSignalSpy skin(&LookStore::shared(), &LookStore::skinChanged);
    Skins::apply(u"basalt"_s);
    EXPECT_EQ(Defaults::text(u"qv.skin"_s), u"nonsense"_s);
    EXPECT_FALSE(Skins::reopenDesign());
    EXPECT_EQ(skin.count(), 0);
}

TEST_F(LookTest, ApplyingAnUnknownIdStoresBasaltNotTheGivenText)
{
    Skins::apply(u"aurora"_s);
    // Applying aurora raised the flag; lowering it here proves that the second apply raises it
    // again.
    Skins::setReopenDesign(false);
    // With aurora current, the fall back to basalt is a real change, so it is stored and asks for
    // the design page.
    Skins::apply(u"Lava"_s);
    EXPECT_EQ(Skins::current().id, u"basalt"_s);
    EXPECT_EQ(Defaults::text(u"qv.skin"_s), u"basalt"_s);
    EXPECT_TRUE(Skins::reopenDesign());
}

TEST_F(LookTest, NightBordersOfRuleBuiltSkinsTakeTheAccent)
{
    const Skin &jade = Skins::named(u"jade"_s);
    EXPECT_EQ(jade.line.night().rgb(), jade.accent.night().rgb());
    EXPECT_EQ(jade.line.day().rgb(), jade.text.day().rgb());
    const Skin &basalt = Skins::basalt();
    EXPECT_EQ(basalt.line.night().rgb(), QColor(Qt::white).rgb());
    EXPECT_NEAR(basalt.line.night().alphaF(), 0.09, 0.005);
}

TEST_F(LookTest, LanguageChangeAsksForARebuildOnlyWhenTheLanguageChanged)
{
    // Set before the spy exists, so a change from whatever language was in force is not counted.
    LookStore::shared().setLanguage(u"en"_s);
    QSignalSpy language(&LookStore::shared(), &LookStore::languageChanged);
    LookStore::shared().setLanguage(u"en"_s);
    EXPECT_EQ(language.count(), 0);
    LookStore::shared().setLanguage(u"he"_s);
    EXPECT_EQ(language.count(), 1);
    EXPECT_EQ(LookStore::shared().direction(), Qt::RightToLeft);
    EXPECT_TRUE(LookStore::shared().identity().startsWith(u"he|"_s));
    LookStore::shared().setLanguage(u"en"_s);
    EXPECT_EQ(LookStore::shared().direction(), Qt::LeftToRight);
    // The fixture's reset leaves this key alone, so it is removed here.
    Defaults::remove(u"qv.lang"_s);
}

// --- Status colours ---------------------------------------------------------------------

enum class Expect { Green, Amber, Red, Pink, Frost, Accent };
struct StateCase
{
    const char *name;
    QString word;
    Expect colour;
};
class InkState : public LookTest, public testing::WithParamInterface<StateCase>
{
};

// Frost stands for the skin's frost at 0.45 opacity, and Accent is what a word gets when it is not
// recognised. Both come from the current skin, while the other four come from Ink.
TEST_P(InkState, ComparesTheWordExactlyAsSent)
{
    const Skin &skin = Skins::current();
    Tone expected;
    switch (GetParam().colour) {
    case Expect::Green:
        expected = Ink::green();
        break;
    case Expect::Amber:
        expected = Ink::amber();
        break;
    case Expect::Red:
        expected = Ink::red();
        break;
    case Expect::Pink:
        expected = Ink::pink();
        break;
    case Expect::Frost:
        expected = skin.frost.opacity(0.45);
        break;
    case Expect::Accent:
        expected = skin.accent;
        break;
    }
    EXPECT_EQ(Ink::state(GetParam().word), expected);
}

// Each spelling counts by itself, with no trimming or change of case: "ACTIVE" and "active" are
// green but "Active" gets the accent, and "INITIATED" is amber while "initiated" is not known.
// Case names must suit GoogleTest, which takes no spaces or empty names, hence paddedRunning and
// empty.
INSTANTIATE_TEST_SUITE_P(Rows, InkState,
    testing::Values(StateCase {"running", u"running"_s, Expect::Green},
        StateCase {"capitalRunning", u"Running"_s, Expect::Accent},
        StateCase {"paddedRunning", u" running"_s, Expect::Accent},
        StateCase {"ACTIVE", u"ACTIVE"_s, Expect::Green}, StateCase {"active", u"active"_s, Expect::Green},
        StateCase {"Active", u"Active"_s, Expect::Accent},
        StateCase {"CONNECTED", u"CONNECTED"_s, Expect::Green},
        StateCase {"INITIATED", u"INITIATED"_s, Expect::Amber},
        StateCase {"initiated", u"initiated"_s, Expect::Accent},
        StateCase {"EXPIRED", u"EXPIRED"_s, Expect::Pink}, StateCase {"expired", u"expired"_s, Expect::Pink},
        StateCase {"Expired", u"Expired"_s, Expect::Accent}, StateCase {"failed", u"failed"_s, Expect::Pink},
        StateCase {"error", u"error"_s, Expect::Pink}, StateCase {"cancelled", u"cancelled"_s, Expect::Red},
        StateCase {"cancelling", u"cancelling"_s, Expect::Red}, StateCase {"off", u"off"_s, Expect::Frost},
        StateCase {"paused", u"paused"_s, Expect::Frost},
        StateCase {"offTrack", u"off_track"_s, Expect::Pink},
        StateCase {"onTrack", u"on_track"_s, Expect::Green},
        StateCase {"atRisk", u"at_risk"_s, Expect::Amber},
        StateCase {"starting", u"starting"_s, Expect::Green},
        StateCase {"connected", u"connected"_s, Expect::Green}, StateCase {"ok", u"ok"_s, Expect::Green},
        StateCase {"done", u"done"_s, Expect::Green}, StateCase {"completed", u"completed"_s, Expect::Green},
        StateCase {"healthy", u"healthy"_s, Expect::Green},
        StateCase {"accepted", u"accepted"_s, Expect::Green},
        StateCase {"queued", u"queued"_s, Expect::Amber}, StateCase {"pending", u"pending"_s, Expect::Amber},
        StateCase {"waiting", u"waiting"_s, Expect::Amber}, StateCase {"warn", u"warn"_s, Expect::Amber},
        StateCase {"degraded", u"degraded"_s, Expect::Amber},
        StateCase {"missed", u"missed"_s, Expect::Frost},
        StateCase {"archived", u"archived"_s, Expect::Frost},
        StateCase {"disabled", u"disabled"_s, Expect::Frost},
        StateCase {"attention", u"attention"_s, Expect::Pink},
        StateCase {"critical", u"critical"_s, Expect::Pink}, StateCase {"down", u"down"_s, Expect::Pink},
        StateCase {"rejected", u"rejected"_s, Expect::Pink},
        StateCase {"blocked", u"blocked"_s, Expect::Pink}, StateCase {"stalled", u"stalled"_s, Expect::Pink},
        StateCase {"misspeltStalled", u"staled"_s, Expect::Accent},
        StateCase {"empty", u""_s, Expect::Accent}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(LookTest, StatusColoursFollowANewSkinExceptTheSignalColours)
{
    // Both tones are taken under basalt, before the switch, to have something the neon ones must
    // differ from.
    const Tone missed = Ink::state(u"missed"_s);
    const Tone unknown = Ink::state(u"whatever"_s);
    Skins::apply(u"neon"_s);
    EXPECT_NE(Ink::state(u"missed"_s), missed);
    EXPECT_EQ(Ink::state(u"missed"_s), Skins::named(u"neon"_s).frost.opacity(0.45));
    EXPECT_NE(Ink::state(u"whatever"_s), unknown);
    EXPECT_EQ(Ink::state(u"whatever"_s), Skins::named(u"neon"_s).accent);
    EXPECT_EQ(Ink::state(u"done"_s), Ink::green());
}

} // namespace

// A flung sphere faded its labels by a hair over 1, and every frame warned about the opacity.
TEST(FadedTone, KeepsTheOpacityBetweenNoneAndWhole)
{
    int warned = 0;
    // Qt takes a plain function pointer as handler, so the lambda cannot capture the counter and
    // reaches it through a static.
    static int *count = nullptr;
    // Assigned apart from the declaration, since a static is initialised once while the counter is
    // a new local on each run of the test.
    count = &warned;
    const QtMessageHandler before
        = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) { ++*count; });
    EXPECT_EQ(Tone::faded(QColor(10, 20, 30), 1.0000001).alphaF(), 1.0f);
    EXPECT_EQ(Tone::faded(QColor(10, 20, 30), -0.2).alphaF(), 0.0f);
    // NaN compares false with everything, so it can slip through a plain range check; it must come
    // out as fully transparent.
    EXPECT_EQ(Tone::faded(QColor(10, 20, 30), std::nan("")).alphaF(), 0.0f);
    // The opacity multiplies the alpha the colour already has: 128 of 255 is about 0.502, and half
    // of that is about 0.251.
    EXPECT_NEAR(Tone::faded(QColor(10, 20, 30, 128), 0.5).alphaF(), 0.25, 0.01);
    // The old handler must be back before the counter goes out of scope, or a later message would
    // write through a dangling pointer. The checks above do not end the test when they fail, so
    // this line is still reached.
    qInstallMessageHandler(before);
    EXPECT_EQ(warned, 0);
}
