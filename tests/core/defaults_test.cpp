#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "core/defaults.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace defaults_test {

namespace {

int modeOf(const QString &path)
{
    return int(QFileInfo(path).permissions() & 0x0777);
}

constexpr int privateFile = int(QFile::ReadUser | QFile::WriteUser);
constexpr int privateFolder = int(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);

class SettingsFile : public testing::Test
{
protected:
    void SetUp() override { m_before = Defaults::file(); }
    void TearDown() override { Defaults::useFileForTesting(m_before); }

    QTemporaryDir m_home;

private:
    QString m_before;
};

void write(const QString &path, const QByteArray &bytes, QFile::Permissions mode)
{
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
    out.close();
    out.setPermissions(mode);
}

const QFile::Permissions everyoneReads = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser
    | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther;

// What a user keeps in the settings (task titles, chat places) is theirs alone, however the file
// and its folder came to be.
TEST_F(SettingsFile, IsPrivateFromTheStartAndAfterEveryWrite)
{
    for (const bool existedOpen : {false, true}) {
        SCOPED_TRACE(existedOpen ? "left readable by an earlier run" : "new");
        const QString folder = m_home.filePath(existedOpen ? u"old/Palivondra"_s : u"new/Palivondra"_s);
        const QString file = folder + u"/Hollowquay.conf"_s;
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile::setPermissions(folder, everyoneReads | QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup);
        if (existedOpen)
            write(file, "[General]\nqv.lang=he\n", everyoneReads);
        Defaults::useFileForTesting(file);
        EXPECT_EQ(modeOf(file), privateFile);
        EXPECT_EQ(modeOf(folder), privateFolder);
        EXPECT_EQ(Defaults::text(u"qv.lang"_s), existedOpen ? u"he"_s : QString());
        Defaults::set(u"qv.tasksteps.lines"_s, u"Call the roofer"_s);
        Defaults::useFileForTesting(m_home.filePath(u"elsewhere.ini"_s)); // written out whole
        EXPECT_EQ(modeOf(file), privateFile);
        QFile back(file);
        ASSERT_TRUE(back.open(QIODevice::ReadOnly));
        EXPECT_TRUE(back.readAll().contains("Call the roofer"));
    }
}

TEST_F(SettingsFile, ALinkInItsPlaceIsNeverFollowed)
{
    const QString outside = m_home.filePath(u"someone-elses.txt"_s);
    write(outside, "not yours\n", everyoneReads);
    const QString file = m_home.filePath(u"conf/Hollowquay.conf"_s);
    ASSERT_TRUE(QDir().mkpath(m_home.filePath(u"conf"_s)));
    ASSERT_TRUE(QFile::link(outside, file));
    Defaults::useFileForTesting(file);
    Defaults::set(u"qv.skin"_s, u"aurora"_s);
    Defaults::useFileForTesting(m_home.filePath(u"elsewhere.ini"_s));
    EXPECT_FALSE(QFileInfo(file).isSymLink());
    EXPECT_EQ(modeOf(file), privateFile);
    QFile target(outside);
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), QByteArray("not yours\n"));
    EXPECT_EQ(modeOf(outside), int(everyoneReads & 0x0777));
}

TEST_F(SettingsFile, JunkReadsAsNothingAndTheAppGoesOn)
{
    const QString file = m_home.filePath(u"junk/Hollowquay.conf"_s);
    ASSERT_TRUE(QDir().mkpath(m_home.filePath(u"junk"_s)));
    write(file, QByteArray("\x00\xff[[[=\n\n==\xc3", 11), everyoneReads);
    Defaults::useFileForTesting(file);
    EXPECT_EQ(Defaults::text(u"qv.lang"_s, u"fallback"_s), u"fallback"_s);
    Defaults::set(u"qv.lang"_s, u"ru"_s);
    EXPECT_EQ(Defaults::text(u"qv.lang"_s), u"ru"_s);
    EXPECT_EQ(modeOf(file), privateFile);
}

// What one account kept goes by its keys' beginning, from the file at once; nothing else goes.
TEST_F(SettingsFile, RemovingByABeginningTakesThoseKeysOffTheDiskAtOnce)
{
    const QString file = m_home.filePath(u"prefix/Hollowquay.conf"_s);
    Defaults::useFileForTesting(file);
    Defaults::set(u"chat.laneAnchors.demo"_s, 3);
    Defaults::set(u"chat.laneAnchors.demo-project-4"_s, 5);
    Defaults::set(u"chat.laneAnchors.a/b"_s, 6); // a name with a slash is a group to the file
    Defaults::set(u"chat.lane"_s, 7);
    Defaults::set(u"qv.lang"_s, u"he"_s);
    Defaults::removeStartingWith(u"chat.laneAnchors."_s);
    Defaults::removeStartingWith({}); // no beginning names no key
    const QSettings onDisk(file, QSettings::IniFormat);
    EXPECT_EQ(onDisk.allKeys(), (QStringList {u"chat.lane"_s, u"qv.lang"_s}));
    EXPECT_FALSE(Defaults::contains(u"chat.laneAnchors.demo"_s));
    EXPECT_EQ(Defaults::text(u"qv.lang"_s), u"he"_s);
}

// An app killed while it took the settings' write lock leaves an empty lock file, which Qt would
// wait for until it aged; a lock that someone holds, or that names its owner, stays for Qt.
TEST_F(SettingsFile, AnEmptyLockLeftByAKilledAppGoesAndALiveOneStays)
{
    struct Case
    {
        const char *name;
        QByteArray contents;
        bool heldByALiveOwner;
        bool removed;
    };
    const Case cases[] = {
        {"empty, nobody holds it", {}, false, true},
        {"empty, its owner is about to fill it", {}, true, false},
        {"names its owner", QByteArray::number(QCoreApplication::applicationPid()) + "\nqv\n\n", false,
            false},
    };
    int n = 0;
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        const QString folder = m_home.filePath(u"lock%1"_s.arg(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + u"/Hollowquay.conf"_s;
        const QString lock = file + u".lock"_s;
        write(lock, row.contents, QFile::ReadOwner | QFile::WriteOwner);
        int owner = -1;
        if (row.heldByALiveOwner) {
            owner = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(owner, 0);
            ASSERT_EQ(::flock(owner, LOCK_EX | LOCK_NB), 0);
        }
        Defaults::useFileForTesting(file);
        EXPECT_EQ(!QFileInfo::exists(lock), row.removed);
        if (owner >= 0)
            ::close(owner);
        if (row.removed) {
            // The write that follows takes the lock at once and leaves nothing behind.
            Defaults::set(u"qv.lang"_s, u"he"_s);
            Defaults::useFileForTesting(m_home.filePath(u"elsewhere.ini"_s));
            EXPECT_EQ(QSettings(file, QSettings::IniFormat).value(u"qv.lang"_s).toString(), u"he"_s);
            EXPECT_FALSE(QFileInfo::exists(lock));
        }
        Defaults::useFileForTesting(m_home.filePath(u"elsewhere.ini"_s));
    }
}

struct NumberCase
{
    const char *name;
    QVariant stored; // none: the key is missing
    std::optional<double> read;
};

using rows::PrintTo; // a failing row prints as its name

class StoredNumber : public SettingsFile, public testing::WithParamInterface<NumberCase>
{
};

// A number reads the same from the running app and after a restart, when the file gives it back
// as text; what does not read whole as a finite number is none.
TEST_P(StoredNumber, ReadsTheSameBeforeAndAfterARestart)
{
    const QString file = m_home.filePath(u"numbers.ini"_s);
    Defaults::useFileForTesting(file);
    if (GetParam().stored.isValid())
        Defaults::set(u"n"_s, GetParam().stored);
    EXPECT_EQ(Defaults::number(u"n"_s), GetParam().read);
    Defaults::useFileForTesting(file);
    EXPECT_EQ(Defaults::number(u"n"_s), GetParam().read);
}

INSTANTIATE_TEST_SUITE_P(Values, StoredNumber,
    testing::Values(NumberCase {"missing", {}, std::nullopt}, NumberCase {"whole", QVariant(-33), -33.0},
        NumberCase {"fraction", QVariant(-27.5), -27.5}, NumberCase {"text", QVariant(u"-41"_s), -41.0},
        NumberCase {"textWithSpaces", QVariant(u" 12 "_s), 12.0},
        NumberCase {"word", QVariant(u"abc"_s), std::nullopt},
        NumberCase {"numberThenWord", QVariant(u"12px"_s), std::nullopt},
        NumberCase {"emptyText", QVariant(QString()), std::nullopt},
        NumberCase {"infinite", QVariant(u"inf"_s), std::nullopt},
        NumberCase {"notANumber", QVariant(u"nan"_s), std::nullopt},
        NumberCase {"truthValue", QVariant(true), std::nullopt},
        NumberCase {"list", QVariant(QStringList {u"1"_s, u"2"_s}), std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace defaults_test
