/*
 * Saves a copy of a file, or offers a text to be copied, mailed or saved. Both routes to disk ask
 * chooseTarget() for a path and continue in its callback, which writes through a QSaveFile and
 * shows a box on failure. The dialogs and the menu open without blocking, so the callbacks keep
 * their strings by value and the widget in a QPointer. Four process-wide function slots, when
 * filled by a test, stand in for the dialog, the box, the menu and the mail program.
 */
#include "platform/share.h"

#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include "core/lang.h"
#include "core/open_address.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 copyChunk = 1024 * 1024;

// Gives the slot itself by reference: the setter assigns through it and chooseTarget() reads it.
// An empty std::function tests false, which selects the real dialog. The next three slots work
// alike.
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

std::function<QString()> &testingTextChoice()
{
    static std::function<QString()> choose;
    return choose;
}

std::function<void(const QUrl &)> &testingMailer()
{
    static std::function<void(const QUrl &)> open;
    return open;
}

// Where a save lands: asked of the user in a window-modal dialog (or of the test's chooser), then
// `chosen` with the path, empty when cancelled; told once whichever way the dialog ends.
void chooseTarget(QWidget *window, const QString &suggested, std::function<void(QString)> chosen)
{
    if (const auto &choose = testingChooser()) {
        const QString target = choose(window, suggested);
        // The path is taken at once but delivered from the event loop, so `chosen` runs after
        // chooseTarget() has returned, as with the real dialog.
        QTimer::singleShot(0, [target, chosen] { chosen(target); });
        return;
    }
    auto *dialog = new QFileDialog(window ? window->window() : nullptr, Share::saveTitle(), suggested);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // An accepted dialog emits both fileSelected and finished, a dismissed one finished alone. The
    // flag lives on the heap because both lambdas share it after this function returns; the first
    // to run sets it and silences the other.
    auto told = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [=](const QString &target) {
        if (!std::exchange(*told, true))
            chosen(target);
    });
    QObject::connect(dialog, &QDialog::finished, dialog, [=](int) {
        if (!std::exchange(*told, true))
            chosen(QString());
    });
    dialog->open();
}

void tellFailure(QWidget *window)
{
    if (const auto &tell = testingMessage()) {
        tell(Share::copyFailedText());
    } else {
        auto *box = new QMessageBox(QMessageBox::Warning, Share::saveTitle(), Share::copyFailedText(),
            QMessageBox::Ok, window ? window->window() : nullptr);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        box->open();
    }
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
    // `window` is null if it was destroyed meanwhile; the box then opens without a parent. `done`
    // runs once the box is open and does not wait for it to be closed.
    tellFailure(window);
    done(Share::Outcome::Failed);
}

// The text written whole, or not at all.
bool writeWhole(const QString &target, const QString &text)
{
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The sizes compared below are bytes, not characters: four Hebrew letters take 8 bytes in
    // UTF-8, and the newline makes 9.
    const QByteArray bytes = text.toUtf8() + '\n';
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void handText(QWidget *anchor, const QString &choice, const QString &text, const QString &fileName)
{
    if (choice == "copy"_L1) {
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(text);
    } else if (choice == "mail"_L1) {
        const QUrl mail = Share::mailOf(text);
        if (const auto &open = testingMailer())
            open(mail);
        else
            openAddress(mail);
    } else if (choice == "save"_L1) {
        const QPointer<QWidget> window(anchor);
        chooseTarget(anchor, Share::suggestedPath(fileName), [window, text](const QString &target) {
            if (!target.isEmpty() && !writeWhole(target, text))
                tellFailure(window);
        });
    }
}

} // namespace

namespace Share {

void saveCopy(QWidget *window, const QString &path, std::function<void(Outcome)> done)
{
    const QPointer<QWidget> guarded(window);
    chooseTarget(window, suggestedPath(path),
        [guarded, path, done](const QString &target) { finish(guarded, path, target, done); });
}

void offerText(QWidget *anchor, const QString &text, const QString &fileName)
{
    if (const auto &choose = testingTextChoice()) {
        handText(anchor, choose(), text, fileName);
        return;
    }
    auto *menu = new QMenu(anchor);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QList<std::pair<QString, QString>> items {
        {u"copy"_s, L::t(u"העתקה"_s, u"Copy"_s, u"Копировать"_s)},
        {u"mail"_s, L::t(u"שליחה במייל…"_s, u"Send by e-mail…"_s, u"Отправить письмом…"_s)},
        {u"save"_s, L::t(u"שמירה לקובץ…"_s, u"Save to a file…"_s, u"Сохранить в файл…"_s)},
    };
    // The anchor can be gone by the time an action fires, so the actions hold a guarded pointer,
    // and the save branch of handText() guards it again for its own dialog.
    const QPointer<QWidget> guarded(anchor);
    for (const auto &[choice, label] : items) {
        QAction *action = menu->addAction(label);
        action->setObjectName(u"share."_s + choice);
        QObject::connect(action, &QAction::triggered, menu,
            [guarded, choice, text, fileName] { handText(guarded, choice, text, fileName); });
    }
    menu->popup(anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : QCursor::pos());
}

// Percent-encoding keeps the whole text inside the body field: `a b&c` becomes `a%20b%26c`, where
// a bare `&` would begin another field. The encoded form is plain ASCII, so fromLatin1 loses
// nothing.
QUrl mailOf(const QString &text)
{
    // No recipient and no subject: the user mails the text to whomever they like, usually themselves.
    return QUrl(u"mailto:?body="_s + QString::fromLatin1(QUrl::toPercentEncoding(text)), QUrl::StrictMode);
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
    // The platform can name a downloads folder that does not exist, hence the isDir() test.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(QFileInfo(path).fileName());
}

// Fills a temporary file that commit() renames over the target, so every return before it leaves
// the target untouched. Only one chunk is in memory at a time: a source of 2.5 MiB takes rounds of
// 1, 1 and 0.5 MiB. An empty source skips the loop and commits an empty file.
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
    // A read error can also end the loop through atEnd(); without this check a truncated copy
    // would be committed.
    if (in.error() != QFileDevice::NoError) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

// The slot lasts as long as the process, so whatever the function captures by reference must stay
// alive until the slot is replaced or emptied. The same holds for the setters below.
void setChooserForTesting(std::function<QString(QWidget *, QString)> choose)
{
    testingChooser() = std::move(choose);
}

void setMessageForTesting(std::function<void(QString)> tell)
{
    testingMessage() = std::move(tell);
}

void setTextChoiceForTesting(std::function<QString()> choose)
{
    testingTextChoice() = std::move(choose);
}

void setMailerForTesting(std::function<void(const QUrl &)> open)
{
    testingMailer() = std::move(open);
}

} // namespace Share
