#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include <sys/stat.h>

#include "core/app_paths.h"
#include "platform/pickers.h"
#include "support/files.h"
#include "support/printers.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace {

// A copy is named by an upper-case UUID plus at most one extension, so two picks of the same file
// name cannot collide.
const QRegularExpression uuidName(
    u"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}(\\.[^.]+)?$"_s);

// The peak resident memory of this process, in bytes.
qint64 peakMemory()
{
    // The kernel gives the value in kB, so a line such as "VmHWM: 2048 kB" becomes 2097152. The
    // result is -1 if the file or the line is not there.
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

class PickersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        ASSERT_TRUE(m_sources.isValid());
        AppPaths::setDataForTesting(m_data.path());
    }
    void TearDown() override
    {
        // The dialog set by choose holds a pointer to this fixture, so it has to go before the
        // fixture does.
        Pickers::setDialogForTesting({});
        AppPaths::setDataForTesting({});
    }

    // The dialogs answer `paths`; what they were asked is kept.
    void choose(QStringList paths)
    {
        // The paths are captured by value: the answer is given later, when the picker runs, and
        // the same list is given again each time it asks.
        Pickers::setDialogForTesting([this, paths](const QString &filter, bool many) {
            m_filter = filter;
            m_many = many;
            ++m_asked;
            return paths;
        });
    }

    QString source(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_sources.filePath(name);
        // A name may hold a directory, as in other/report.pdf, which lets two sources share one
        // file name.
        QDir().mkpath(QFileInfo(path).path());
        put(path, bytes);
        return path;
    }
    QString sources() const { return m_sources.path(); }
    static QStringList scratchFiles()
    {
        // Hidden entries count too, so a temporary file with a leading dot would show up as a
        // leftover. Sorting lets the list be compared with another one.
        QStringList names
            = QDir(AppPaths::scratch()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        names.sort();
        return names;
    }

    QString m_filter;
    bool m_many = false;
    int m_asked = 0;

private:
    QTemporaryDir m_data;
    QTemporaryDir m_sources;
};

TEST_F(PickersTest, FilesAreCopiedInOrderAndUnreadableOnesLeftOut)
{
    const QString report = source(u"report.pdf"_s, "%PDF-1.4");
    const QString bare = source(u"README"_s, "read me");
    const QString odd = source(u"data.zzqx"_s, "odd");
    const QString again = source(u"other/report.pdf"_s, "%PDF-1.7");
    const QString zeroLink = sources() + u"/zero.pdf"_s;
    // Reading this link would never reach an end, although its name looks like an ordinary PDF.
    ASSERT_TRUE(QFile::link(u"/dev/zero"_s, zeroLink));
    const QString pipe = sources() + u"/pipe.txt"_s;
    // Nobody writes to the pipe, so a plain blocking open for reading would hang the picker.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Eight choices, four of them usable: the link to a device, the missing file, the pipe and the
    // directory drop out, and the rest keep their order.
    choose({report, zeroLink, bare, sources() + u"/missing.txt"_s, pipe, odd, sources(), again});

    const QList<Picked> picked = run(Pickers::files(nullptr));

    EXPECT_TRUE(m_many);
    ASSERT_EQ(picked.size(), 4);
    EXPECT_EQ(picked.at(0).name, u"report.pdf"_s);
    EXPECT_EQ(picked.at(0).mime, u"application/pdf"_s);
    EXPECT_EQ(contentOf(picked.at(0).path), "%PDF-1.4");
    EXPECT_TRUE(QFileInfo(picked.at(0).path).fileName().endsWith(u".pdf"_s));
    EXPECT_EQ(picked.at(1).name, u"README"_s);
    // The bytes are plain text, yet a name without an extension gets the generic type.
    EXPECT_EQ(picked.at(1).mime, u"application/octet-stream"_s);
    EXPECT_EQ(QFileInfo(picked.at(1).path).suffix(), QString());
    EXPECT_EQ(picked.at(2).mime, u"application/octet-stream"_s);
    EXPECT_EQ(picked.at(3).name, u"report.pdf"_s);
    EXPECT_EQ(contentOf(picked.at(3).path), "%PDF-1.7");
    // Same name, different directories: the second copy must not replace the first.
    EXPECT_NE(picked.at(0).path, picked.at(3).path);
    QStringList copies;
    for (const Picked &one : picked) {
        EXPECT_EQ(QFileInfo(one.path).path(), AppPaths::scratch());
        EXPECT_TRUE(uuidName.match(QFileInfo(one.path).fileName()).hasMatch()) << one.path.toStdString();
        // Readable and writable by the owner alone, whatever the mode of the source.
        EXPECT_EQ(modeOf(one.path), 0600);
        copies.append(QFileInfo(one.path).fileName());
    }
    copies.sort();
    // The refused ones left nothing behind.
    EXPECT_EQ(scratchFiles(), copies);
}

TEST_F(PickersTest, CancelledPickGivesNothing)
{
    choose({});
    EXPECT_TRUE(run(Pickers::files(nullptr)).isEmpty());
    EXPECT_TRUE(run(Pickers::photos(nullptr)).isEmpty());
    EXPECT_FALSE(run(Pickers::camera(nullptr)).has_value());
    // One dialog for each picker: a cancel is not asked again, and the camera falls back to the
    // dialog as well.
    EXPECT_EQ(m_asked, 3);
    EXPECT_TRUE(scratchFiles().isEmpty());
}

TEST_F(PickersTest, HugeFileIsCopiedWithoutBeingRead)
{
    const QString huge = sources() + u"/disk.img"_s;
    {
        // The inner block closes the file, so its last bytes are written out before the picker
        // copies it.
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(4) << 30)); // 4 GiB, all of it a hole
        // The shift is done in 64 bits because 4 << 30 does not fit an int. The five bytes end
        // exactly at 4 GiB and prove that the copy reaches the end.
        ASSERT_TRUE(file.seek((qint64(4) << 30) - 5));
        ASSERT_EQ(file.write("tail!"), 5);
    }
    choose({huge});
    const qint64 before = peakMemory();

    const QList<Picked> picked = run(Pickers::files(nullptr), std::chrono::seconds(5));

    ASSERT_EQ(picked.size(), 1);
    const QFileInfo copy(picked.at(0).path);
    EXPECT_EQ(copy.size(), qint64(4) << 30);
    QFile back(copy.filePath());
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    ASSERT_TRUE(back.seek((qint64(4) << 30) - 5));
    EXPECT_EQ(back.read(5), "tail!");
    // Holes stay holes: the copy takes no more room than the original.
    struct stat info
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(copy.filePath()).constData(), &info), 0);
    // st_blocks counts units of 512 bytes, so this is the room really taken: under 1 MiB for a
    // file of 4 GiB.
    EXPECT_LT(qint64(info.st_blocks) * 512, qint64(1) << 20);
    // The peak never falls, so a copy that loaded the file into memory would show here even after
    // freeing it.
    EXPECT_LT(peakMemory() - before, qint64(256) << 20);
}

TEST_F(PickersTest, EmptyFileIsCopied)
{
    choose({source(u"empty.txt"_s, QByteArray())});
    const QList<Picked> picked = run(Pickers::files(nullptr));
    ASSERT_EQ(picked.size(), 1);
    EXPECT_TRUE(QFileInfo(picked.at(0).path).isFile());
    EXPECT_EQ(QFileInfo(picked.at(0).path).size(), 0);
    EXPECT_EQ(picked.at(0).mime, u"text/plain"_s);
}

TEST_F(PickersTest, CopyNeverWritesThroughALinkAtItsTarget)
{
    const QString from = source(u"from.txt"_s, "new");
    const QString victim = source(u"victim.txt"_s, "keep me");
    const QString target = AppPaths::scratch() + u"/planted.txt"_s;
    ASSERT_TRUE(QFile::link(victim, target));
    // A value returned by copyFile means failure; an occupied target is refused, not followed or
    // replaced.
    EXPECT_TRUE(Pickers::copyFile(from, target).has_value());
    EXPECT_EQ(contentOf(victim), "keep me");
    EXPECT_TRUE(QFileInfo(target).isSymLink()); // not ours to remove
}

TEST_F(PickersTest, PhotosTakeTheFirstTenInOrderAndReportFailedCopies)
{
    // Twelve choices, with a missing file at 3 and a movie at 5. Numbers 10 and 11 are past the
    // limit of ten.
    QStringList chosen;
    for (int i = 0; i < 12; ++i) {
        if (i == 3)
            chosen.append(sources() + u"/gone.jpg"_s);
        else if (i == 5)
            chosen.append(source(u"clip.mov"_s, "movie " + QByteArray::number(i)));
        else
            chosen.append(source(u"p%1.png"_s.arg(i), "photo " + QByteArray::number(i)));
    }
    choose(chosen);

    const QList<Pickers::GalleryItem> items = run(Pickers::photos(nullptr));

    EXPECT_TRUE(m_many);
    EXPECT_TRUE(m_filter.contains(u"*.png"_s));
    EXPECT_TRUE(m_filter.contains(u"*.mp4"_s));
    ASSERT_EQ(items.size(), 10);
    int copied = 0;
    for (int i = 0; i < 10; ++i) {
        const Pickers::GalleryItem &item = items.at(i);
        if (i == 3) {
            // The failed copy keeps its place among the ten and is not made up for by choice 10.
            // Its type can come from the name alone, as there is no file to look at.
            EXPECT_FALSE(item.path.has_value());
            EXPECT_FALSE(item.error.isEmpty());
            EXPECT_EQ(item.types, QStringList {u"image/jpeg"_s});
            continue;
        }
        ASSERT_TRUE(item.path.has_value()) << i;
        ++copied;
        EXPECT_EQ(QFileInfo(*item.path).path(), AppPaths::scratch());
        EXPECT_TRUE(uuidName.match(QFileInfo(*item.path).fileName()).hasMatch());
        if (i == 5) {
            EXPECT_EQ(QFileInfo(*item.path).suffix(), u"mov"_s);
            EXPECT_EQ(contentOf(*item.path), "movie 5");
        } else {
            EXPECT_EQ(contentOf(*item.path), "photo " + QByteArray::number(i));
        }
    }
    // Nine files: ten items less the failed one, so the two choices past the limit were not copied
    // either.
    EXPECT_EQ(scratchFiles().size(), copied);
}

TEST_F(PickersTest, WithoutACameraAPhotoIsChosenFromDisk)
{
    QImage image(5, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    const QString path = sources() + u"/shot.png"_s;
    ASSERT_TRUE(image.save(path));
    choose({path});

    const std::optional<QImage> taken = run(Pickers::camera(nullptr));

    EXPECT_FALSE(m_many);
    EXPECT_TRUE(m_filter.contains(u"*.png"_s));
    EXPECT_FALSE(m_filter.contains(u"*.mp4"_s));
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->size(), QSize(5, 4));
    // PNG is lossless, so the pixel can be compared exactly.
    EXPECT_EQ(taken->pixel(0, 0), image.pixel(0, 0));
    // The picture is handed over in memory, without a scratch copy to clean up.
    EXPECT_TRUE(scratchFiles().isEmpty());
}

TEST_F(PickersTest, ChosenPhotoThatIsAPipeOrNoImageGivesNothing)
{
    const QString pipe = sources() + u"/pipe.png"_s;
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    choose({pipe});
    EXPECT_FALSE(run(Pickers::camera(nullptr)).has_value());
    choose({source(u"fake.png"_s, "not a picture")});
    EXPECT_FALSE(run(Pickers::camera(nullptr)).has_value());
}

} // namespace
