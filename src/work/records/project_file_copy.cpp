#include "work/records/project_file_copy.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include "core/app_paths.h"
#include "core/file_names.h"
#include "core/lang.h"

using namespace Qt::StringLiterals;

namespace {

bool writeCopy(QString folder, QString file, QByteArray bytes)
{
    return AppPaths::makePrivateFolder(folder) && AppPaths::writeWhole(file, bytes);
}

} // namespace

QCoro::Task<QString> writeProjectFileCopy(
    QString kind, qint64 projectId, qint64 fileId, QString name, QByteArray bytes)
{
    // Never a guessable name in the shared /tmp, where another account could have planted the
    // folder or a link in its place; and one folder per file, so that two projects' files of one
    // name never overwrite each other.
    const QString scratch = AppPaths::scratch();
    if (scratch.isEmpty())
        co_return QString();
    const QString folder
        = scratch + u'/' + kind + u'-' + QString::number(projectId) + u'-' + QString::number(fileId);
    const QString copy = folder + u'/' + FileNames::safe(name, u"file"_s);
    // A named future: g++ 12 mishandles a capturing lambda temporary inside co_await.
    QFuture<bool> writing = QtConcurrent::run(writeCopy, folder, copy, std::move(bytes));
    const bool written = co_await writing;
    co_return written ? copy : QString();
}

QString projectFileCopyFailed()
{
    return L::t(u"לא ניתן היה לשמור את הקובץ במחשב הזה."_s,
        u"The file could not be saved on this computer."_s,
        u"Не удалось сохранить файл на этом компьютере."_s);
}
