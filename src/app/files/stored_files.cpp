#include "app/files/stored_files.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

#include "app/files/image_preview.h"
#include "app/files/text_preview.h"
#include "core/lang.h"
#include "platform/share.h"
#include "platform/desktop_files.h"

using namespace Qt::StringLiterals;

namespace {

std::function<QString(QWidget *, QString)> &testingDialog()
{
    static std::function<QString(QWidget *, QString)> choose;
    return choose;
}

std::function<void(QString)> &testingMessage()
{
    static std::function<void(QString)> tell;
    return tell;
}

// Types outside text/* that are text to read all the same.
bool textLike(const QMimeType &type)
{
    if (type.name().startsWith(u"text/"_s))
        return true;
    for (const QString &name : {u"application/json"_s, u"application/xml"_s, u"application/x-yaml"_s,
             u"application/yaml"_s, u"application/toml"_s, u"application/sql"_s}) {
        if (type.name() == name || type.inherits(name))
            return true;
    }
    return false;
}

// What the desktop may open: documents and media, never anything it would run.
bool desktopAllowed(const QMimeType &type)
{
    const QString name = type.name();
    for (const QString &prefix : {u"audio/"_s, u"video/"_s, u"application/vnd.oasis.opendocument."_s,
             u"application/vnd.openxmlformats-officedocument."_s}) {
        if (name.startsWith(prefix))
            return true;
    }
    for (const QString &exact : {u"application/pdf"_s, u"application/rtf"_s, u"application/msword"_s,
             u"application/vnd.ms-excel"_s, u"application/vnd.ms-powerpoint"_s}) {
        if (name == exact)
            return true;
    }
    return false;
}

// The file's type as its bytes tell it, made more precise by the name or the message only where
// they name a kind of what the bytes are (a zip named .docx is a document; an executable named
// .pdf stays an executable). Bytes that tell nothing leave the type unknown, whatever the name.
QMimeType judged(const QMimeDatabase &types, const QString &path, const QString &mime)
{
    const QMimeType content = types.mimeTypeForFile(path, QMimeDatabase::MatchContent);
    if (!content.isValid() || content.isDefault())
        return content;
    QList<QMimeType> claims = types.mimeTypesForFileName(QFileInfo(path).fileName());
    if (!mime.isEmpty())
        claims.append(types.mimeTypeForName(mime));
    QMimeType best = content;
    for (const QMimeType &claim : claims) {
        if (claim.isValid() && claim != best && claim.inherits(best.name()))
            best = claim;
    }
    return best;
}

// The desktop picks its program by the name as much as by the bytes, so a file goes there only
// when its name promises nothing outside the allow-list either (a PDF named .desktop stays here).
bool nameAllowed(const QMimeDatabase &types, const QString &path)
{
    const QList<QMimeType> named = types.mimeTypesForFileName(QFileInfo(path).fileName());
    return std::all_of(named.begin(), named.end(),
        [](const QMimeType &type) { return type.isDefault() || desktopAllowed(type); });
}

void tell(QWidget *parent, const QString &text, QMessageBox::Icon icon)
{
    if (const auto &tellForTesting = testingMessage()) {
        tellForTesting(text);
        return;
    }
    auto *box = new QMessageBox(icon, QString(), text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    box->open();
}

QString refusedText(StoredFiles::Copy copy)
{
    if (copy == StoredFiles::Copy::NotOffered)
        return L::t(u"לא ניתן לפתוח כאן קובץ מסוג זה."_s, u"This kind of file can’t be opened here."_s,
            u"Файл такого типа здесь не открывается."_s);
    return L::t(u"לא ניתן לפתוח כאן קובץ מסוג זה. אפשר לשמור אותו אצלך באמצעות \"שמירת עותק…\"."_s,
        u"This kind of file can’t be opened here. You can still keep it with “Save a copy…”."_s,
        u"Файл такого типа здесь не открывается. Его можно сохранить командой «Сохранить копию…»."_s);
}

QString noProgramText(StoredFiles::Copy copy)
{
    if (copy == StoredFiles::Copy::NotOffered)
        return L::t(u"אף תוכנה במחשב הזה לא הצליחה לפתוח את הקובץ."_s,
            u"No program on this computer could open this file."_s,
            u"Ни одна программа на этом компьютере не смогла открыть этот файл."_s);
    return L::t(
        u"אף תוכנה במחשב הזה לא הצליחה לפתוח את הקובץ. אפשר לשמור אותו אצלך באמצעות \"שמירת עותק…\"."_s,
        u"No program on this computer could open this file. You can still keep it with “Save a copy…”."_s,
        u"Ни одна программа на этом компьютере не смогла открыть этот файл. Его можно сохранить командой "
        u"«Сохранить копию…»."_s);
}

QString askWhere(QWidget *parent, const QString &suggested)
{
    if (const auto &choose = testingDialog())
        return choose(parent, suggested);
    return QFileDialog::getSaveFileName(parent, Share::saveTitle(), suggested);
}

} // namespace

namespace StoredFiles {

Way wayOf(const QString &path, const QString &mime)
{
    const QMimeDatabase types;
    const QMimeType type = judged(types, path, mime);
    if (type.name().startsWith(u"image/"_s)) {
        QImageReader reader(path);
        reader.setDecideFormatFromContent(true);
        if (reader.canRead())
            return Way::Image;
    }
    // An empty file reads as an empty text, whatever it was meant to be.
    if (textLike(type) || type.name() == u"application/x-zerosize"_s)
        return Way::Text;
    if (desktopAllowed(type) && nameAllowed(types, path))
        return Way::Desktop;
    return Way::Refused;
}

bool open(QWidget *window, const QString &path, const QString &mime, Copy copy)
{
    if (!QFileInfo(path).isFile())
        return false;
    switch (wayOf(path, mime)) {
    case Way::Image:
        return ChatImagePreview::present(window, path) != nullptr;
    case Way::Text:
        return ChatTextPreview::present(window, path) != nullptr;
    case Way::Desktop:
        if (DesktopFiles::open(path))
            return true;
        tell(window, noProgramText(copy), QMessageBox::Information);
        return false;
    case Way::Refused:
        break;
    }
    tell(window, refusedText(copy), QMessageBox::Information);
    return false;
}

bool saveCopy(QWidget *parent, const QString &path)
{
    // The dialog runs an event loop of its own, in which the parent may go away.
    QPointer<QWidget> owner(parent);
    const QString target = askWhere(parent, Share::suggestedPath(path));
    if (target.isEmpty())
        return false;
    if (Share::copyWhole(path, target))
        return true;
    tell(owner ? owner->window() : nullptr, Share::copyFailedText(), QMessageBox::Warning);
    return false;
}

void setSaveDialogForTesting(std::function<QString(QWidget *, QString)> choose)
{
    testingDialog() = std::move(choose);
}

void setMessageForTesting(std::function<void(QString)> tell)
{
    testingMessage() = std::move(tell);
}

QString saveCopyText()
{
    return Share::saveCopyText();
}

} // namespace StoredFiles
