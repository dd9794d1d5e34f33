#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/app_paths.h"

using namespace Qt::StringLiterals;

namespace {

TEST(AppPaths, RemovingAFolderNeverFollowsALink)
{
    QTemporaryDir root;
    const QDir dir(root.path());
    ASSERT_TRUE(dir.mkpath(u"elsewhere"_s));
    QFile kept(dir.filePath(u"elsewhere/kept.txt"_s));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();

    // A link in the folder's place goes, the folder it points at stays whole.
    ASSERT_TRUE(QFile::link(dir.filePath(u"elsewhere"_s), dir.filePath(u"entry"_s)));
    AppPaths::removeFolder(dir.filePath(u"entry"_s));
    EXPECT_FALSE(QFileInfo(dir.filePath(u"entry"_s)).isSymLink());
    EXPECT_TRUE(kept.exists());

    // A link inside a folder goes with the folder, its target stays.
    ASSERT_TRUE(dir.mkpath(u"folder"_s));
    ASSERT_TRUE(QFile::link(dir.filePath(u"elsewhere"_s), dir.filePath(u"folder/inside"_s)));
    AppPaths::removeFolder(dir.filePath(u"folder"_s));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"folder"_s)));
    EXPECT_TRUE(kept.exists());

    AppPaths::removeFolder(QString()); // nothing named, nothing removed
    EXPECT_TRUE(kept.exists());
}

// The organisation's folder under the shared data folder was 0755 while the app's folder in it and
// the settings' folder were 0700; one left open by an earlier run is closed too.
TEST(AppPaths, OurFoldersUnderTheSharedDataAndCacheFoldersArePrivate)
{
    QTemporaryDir root;
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const QByteArray cacheHome = qgetenv("XDG_CACHE_HOME");
    const QString organisation = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath(u"share"_s)));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root.filePath(u"cache"_s)));
    QCoreApplication::setOrganizationName(u"Palivondra"_s);
    QCoreApplication::setApplicationName(u"Hollowquay"_s);
    AppPaths::setDataForTesting(QString());
    const QDir dir(root.path());
    ASSERT_TRUE(dir.mkpath(u"share/Palivondra"_s));
    ASSERT_TRUE(QFile::setPermissions(dir.filePath(u"share/Palivondra"_s),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
            | QFile::ReadOther | QFile::ExeOther));
    const QFile::Permissions shared = QFileInfo(dir.filePath(u"share"_s)).permissions();

    const QString data = AppPaths::data();
    const QString scratch = AppPaths::scratch();

    qputenv("XDG_DATA_HOME", dataHome);
    qputenv("XDG_CACHE_HOME", cacheHome);
    QCoreApplication::setOrganizationName(organisation);
    QCoreApplication::setApplicationName(application);
    EXPECT_EQ(data, dir.filePath(u"share/Palivondra/Hollowquay"_s));
    EXPECT_EQ(scratch, dir.filePath(u"cache/Palivondra/Hollowquay/scratch"_s));
    constexpr auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
        | QFile::WriteUser | QFile::ExeUser;
    for (const QString &folder :
        {u"share/Palivondra"_s, u"share/Palivondra/Hollowquay"_s, u"cache/Palivondra"_s,
            u"cache/Palivondra/Hollowquay"_s, u"cache/Palivondra/Hollowquay/scratch"_s})
        EXPECT_EQ(QFileInfo(dir.filePath(folder)).permissions(), ownerOnly) << folder.toStdString();
    // The shared folders themselves are the desktop's, not ours: left as they were made.
    EXPECT_EQ(QFileInfo(dir.filePath(u"share"_s)).permissions(), shared);
}

} // namespace
