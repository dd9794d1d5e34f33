/*
 * Checks how the voice threshold is rounded, clamped and kept per account, in memory through
 * VoiceTuning and on disk through Defaults. Both are shared by the whole process, so the fixture
 * gives each test its own settings file and resets the tuning on both sides. A test writes or
 * activates, calls reopen() and then reads the key, which shows what reached the file and not
 * merely what is held in memory.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "call/voice_tuning.h"
#include "core/defaults.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace {

class TuningTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_file = m_folder.filePath(u"settings.ini"_s);
        Defaults::useFileForTesting(m_file);
        VoiceTuning::shared().resetForTesting();
    }
    void TearDown() override
    {
        VoiceTuning::shared().resetForTesting();
        // Static, so this folder outlives the fixture: m_folder is deleted with the test, and
        // Defaults must not be left pointing into it.
        static QTemporaryDir after;
        Defaults::useFileForTesting(after.filePath(u"settings.ini"_s));
    }
    // As after a restart of the app: the settings file read anew.
    void reopen() { Defaults::useFileForTesting(m_file); }

    QTemporaryDir m_folder;
    QString m_file;
};

struct SetCase
{
    const char *name;
    double given;
    double kept;
};

using rows::PrintTo; // a failing row prints as its name

class TuningSet : public TuningTest, public testing::WithParamInterface<SetCase>
{
};

TEST_P(TuningSet, RoundsClampsAndStoresForTheAccount)
{
    VoiceTuning &tuning = VoiceTuning::shared();
    // An account has to be active before set(), or nothing is stored.
    tuning.activate(u"ann"_s);
    tuning.set(GetParam().given);
    EXPECT_EQ(tuning.threshold(), GetParam().kept);
    reopen();
    EXPECT_EQ(Defaults::number(VoiceTuning::accountKey(u"ann"_s)), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Values, TuningSet,
    testing::Values(SetCase {"tooHigh", -12.4, -20}, SetCase {"tooLow", -61, -50},
        SetCase {"halfAwayFromZero", -33.5, -34}, SetCase {"roundsUp", -27.4, -27},
        SetCase {"infinite", HUGE_VAL, -33}, SetCase {"minusInfinite", -HUGE_VAL, -33},
        SetCase {"noNumber", std::nan(""), -33}),
    [](const auto &row) { return std::string(row.param.name); });

struct ActivateCase
{
    const char *name;
    std::vector<std::pair<QString, QVariant>> stored;
    QString account;
    double threshold; // loaded, and written back under the account's key
};

class TuningActivate : public TuningTest, public testing::WithParamInterface<ActivateCase>
{
};

TEST_P(TuningActivate, LoadsTheAccountsThresholdAndWritesItBack)
{
    for (const auto &[key, value] : GetParam().stored)
        Defaults::set(key, value);
    reopen(); // what was stored comes back as text, as after a restart
    VoiceTuning &tuning = VoiceTuning::shared();
    tuning.activate(GetParam().account);
    EXPECT_EQ(tuning.account(), GetParam().account);
    EXPECT_EQ(tuning.threshold(), GetParam().threshold);
    reopen();
    // Holds for the corrected and the default values too: a stored -27.6 is replaced by -28, and a
    // new account gets -33 written under its key.
    EXPECT_EQ(Defaults::number(VoiceTuning::accountKey(GetParam().account)), GetParam().threshold);
}

// The keys as they stand in settings files already out there.
const QString older = u"voice.interruptionThresholdDB"_s;

// The account's own key comes first, then the older key but for the owner only, then -33. With -44
// under the older key, the owner loads -44 while ann loads -33. Text that is no number counts as
// no value.
INSTANTIATE_TEST_SUITE_P(Values, TuningActivate,
    testing::Values(ActivateCase {"aNewAccount", {}, u"ann"_s, -33},
        ActivateCase {
            "aStoredThreshold", {{u"voice.interruptionThresholdDB.account.ann"_s, -41.0}}, u"ann"_s, -41},
        ActivateCase {
            "aStoredFractionIsRounded", {{VoiceTuning::accountKey(u"ann"_s), -27.6}}, u"ann"_s, -28},
        ActivateCase {
            "aStoredValueOutOfRangeIsClamped", {{VoiceTuning::accountKey(u"ann"_s), -70}}, u"ann"_s, -50},
        ActivateCase {"aStoredTextThatIsNoNumberIsNone", {{VoiceTuning::accountKey(u"ann"_s), u"abc"_s}},
            u"ann"_s, -33},
        ActivateCase {"theOwnerInheritsTheOlderKey", {{older, -44.0}}, u"owner"_s, -44},
        ActivateCase {"theOwnersOwnKeyWins", {{older, -44.0}, {VoiceTuning::accountKey(u"owner"_s), -25.0}},
            u"owner"_s, -25},
        ActivateCase {"theOwnerWithoutAnyKey", {}, u"owner"_s, -33},
        ActivateCase {"theOwnerWithAnOlderTextThatIsNoNumber", {{older, u"loud"_s}}, u"owner"_s, -33},
        ActivateCase {"anotherAccountNeverReadsTheOlderKey", {{older, -44.0}}, u"ann"_s, -33}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(TuningTest, TheSameAccountTwiceOrNoAccountChangesNothing)
{
    VoiceTuning &tuning = VoiceTuning::shared();
    Defaults::set(VoiceTuning::accountKey(u"ann"_s), -40.0);
    tuning.activate(u"ann"_s);
    ASSERT_EQ(tuning.threshold(), -40);
    // Changes the stored value behind the tuning's back. Were the second activation to load again,
    // the threshold would turn to -22.
    Defaults::set(VoiceTuning::accountKey(u"ann"_s), -22.0);
    tuning.activate(u"ann"_s);
    EXPECT_EQ(tuning.threshold(), -40);
    tuning.activate(QString());
    EXPECT_EQ(tuning.account(), u"ann"_s);
    EXPECT_EQ(tuning.threshold(), -40);
}

TEST_F(TuningTest, AThresholdSurvivesARestartPerAccount)
{
    VoiceTuning &tuning = VoiceTuning::shared();
    tuning.activate(u"ann"_s);
    tuning.set(-41);
    // Switching accounts must leave ann's -41 alone; bob's -22 goes under his own key.
    tuning.activate(u"bob"_s);
    tuning.set(-22);
    reopen();
    tuning.resetForTesting();
    tuning.activate(u"ann"_s);
    EXPECT_EQ(tuning.threshold(), -41);
    tuning.activate(u"bob"_s);
    EXPECT_EQ(tuning.threshold(), -22);
}

TEST_F(TuningTest, WithoutAnAccountNothingIsStored)
{
    VoiceTuning::shared().set(-25);
    EXPECT_EQ(VoiceTuning::shared().threshold(), -25);
    reopen();
    // The threshold did change in memory, but the key an empty account name would give must not
    // appear in the file.
    EXPECT_FALSE(Defaults::contains(VoiceTuning::accountKey(QString())));
}

} // namespace
