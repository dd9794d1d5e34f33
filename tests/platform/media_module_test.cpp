#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace media_module_test {

namespace {

struct ChildRun
{
    QStringList lines;
    QString errors;
};

ChildRun runChild(const QString &program, const QString &mode)
{
    QProcess child;
    child.start(program, {mode});
    if (!child.waitForFinished(5000)) {
        child.kill();
        child.waitForFinished(1000);
        ADD_FAILURE() << "the helper did not end";
    }
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    return {QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
        QString::fromUtf8(child.readAllStandardError())};
}

// A start that maps the media libraries or libcrypto pays for their loading before its first
// paint; they come with their first use.
TEST(MediaModule, AProcessMapsTheMediaLibrariesOnlyOnFirstUse)
{
    const ChildRun run = runChild(QString::fromUtf8(MEDIA_CHILD), u"maps"_s);
    EXPECT_EQ(run.lines,
        QStringList({
            u"start multimedia=0 speech=0 crypto=0"_s,
            u"small-digest multimedia=0 speech=0 crypto=0"_s,
            u"large-digest multimedia=0 speech=0 crypto=1"_s,
            u"devices multimedia=1 speech=1 crypto=1"_s,
        }))
        << run.errors.toStdString();
}

// A program without the module beside it refuses as a machine without devices does: no
// input, no output, no clip, every utterance cancelled. Why is said once, however often it is asked.
TEST(MediaModule, WithoutTheModuleEveryUseRefusesAsWithoutDevices)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString program = folder.filePath(u"media_child"_s);
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(MEDIA_CHILD), program));
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
    const ChildRun run = runChild(program, u"alone"_s);
    EXPECT_EQ(run.lines,
        QStringList({
            u"devices input=0 output=0"_s,
            u"capture no-input"_s,
            u"player refused"_s,
            u"clip loaded=0 played=0"_s,
            u"speech cancelled"_s,
        }))
        << run.errors.toStdString();
    EXPECT_EQ(run.errors.count(u"the media module did not load"_s), 1) << run.errors.toStdString();
}

} // namespace

} // namespace media_module_test
