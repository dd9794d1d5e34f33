#include "platform/share.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

#include "core/lang.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 copyChunk = 1024 * 1024;

std::function<QString(QWidget *, QString)> &testingChooser()
{
    static std::function<QString(QWidget *, QString)> choose;
    return choose;
}

std::function<void(QString)> &testingMessage()
{
    static std::function<void(QString)> tell;
    return tell;
}

void finish(QWidget *window, const QString &path, const QString &target,
    const std::function<void(Share::Outcome)> &done)
{
    if (target.isEmpty()) {
        done(Share::Outcome::Cancelled);
        return;
    }
    if (Share::copyWhole(path, target)) {
        done(Share::Outcome::Saved);
        return;
    }
    if (const auto &tell = testingMessage()) {
        tell(Share::copyFailedText());
    } else {
        auto *box = new QMessageBox(QMessageBox::Warning, Share::saveTitle(), Share::copyFailedText(),
            QMessageBox::Ok, window ? window->window() : nullptr);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        box->open();
    }
    done(Share::Outcome::Failed);
}

} // namespace

namespace Share {

void saveCopy(QWidget *window, const QString &path, std::function<void(Outcome)> done)
{
    const QString suggested = suggestedPath(path);
    if (const auto &choose = testingChooser()) {
        const QString target = choose(window, suggested);
        QTimer::singleShot(
            0, [window = QPointer(window), path, target, done] { finish(window, path, target, done); });
        return;
    }
    auto *dialog = new QFileDialog(window ? window->window() : nullptr, saveTitle(), suggested);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Told once, whichever way the dialog ends.
    auto told = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [=](const QString &target) {
        if (!std::exchange(*told, true))
            finish(window, path, target, done);
    });
    QObject::connect(dialog, &QDialog::finished, dialog, [=](int) {
        if (!std::exchange(*told, true))
            done(Outcome::Cancelled);
    });
    dialog->open();
}

QString saveCopyText()
{
    return L::t(u"שמירת עותק…"_s, u"Save a copy…"_s, u"Сохранить копию…"_s);
}

QString saveTitle()
{
    return L::t(u"שמירת עותק"_s, u"Save a Copy"_s, u"Сохранить копию"_s);
}

QString copyFailedText()
{
    return L::t(u"לא ניתן היה לשמור את העותק. כדאי לבדוק שהתיקייה קיימת, שמותר לכתוב בה ושיש מקום בדיסק."_s,
        u"The copy couldn’t be saved. Check that the folder exists, that you may write to it, and that "
        u"the disk has room."_s,
        u"Не удалось сохранить копию. Проверьте, что папка существует, в неё можно записывать и на диске "
        u"есть место."_s);
}

QString suggestedPath(const QString &path)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(QFileInfo(path).fileName());
}

bool copyWhole(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk;
    while (!in.atEnd()) {
        chunk = in.read(copyChunk);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            out.cancelWriting();
            return false;
        }
        if (out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return false;
        }
    }
    if (in.error() != QFileDevice::NoError) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

void setChooserForTesting(std::function<QString(QWidget *, QString)> choose)
{
    testingChooser() = std::move(choose);
}

void setMessageForTesting(std::function<void(QString)> tell)
{
    testingMessage() = std::move(tell);
}

} // namespace Share
