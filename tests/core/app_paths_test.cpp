#include <QDir>
#include <QFile>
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

} // namespace
