#pragma once

#include <QString>

#include <functional>

class QWidget;

// Opening and saving the files a chat stored on this device. Images and text are shown inside
// the app; other files go to the desktop's own program only when their type is on a short
// allow-list (PDF, office documents, audio, video), never executables, scripts or desktop entries.
namespace StoredFiles {

enum class Way {
    Image, // the app's image view
    Text, // the app's text view
    Desktop, // handed to the desktop
    Refused, // nothing opens it; the user can still save a copy
};

// How `path` opens, judged by its content first (an image or text by its bytes), then by its type
// as the name and content give it; `mime` is what the message said and is never trusted alone.
Way wayOf(const QString &path, const QString &mime);

// Whether the place that opens a file also offers "Save a copy…" for it, which a refusal then
// points to.
enum class Copy { Offered, NotOffered };

// Opens `path` over `window` the way wayOf says; a refused file explains itself in a message box.
// False when nothing was opened.
bool open(QWidget *window, const QString &path, const QString &mime, Copy copy = Copy::Offered);

// "Save a copy…": asks where (a save dialog starting with the file's name) and copies the file
// there, written whole. False when the user cancelled or the copy failed (told in a message box).
bool saveCopy(QWidget *parent, const QString &path);
// "Save a copy…" in the interface language, for every button that saves one.
QString saveCopyText();

// Tests: `choose` answers in place of the save dialog, given the suggested path (empty: cancelled);
// `tell` takes the text of every message box in place of the box. Empty functions bring the
// dialog and the boxes back.
void setSaveDialogForTesting(std::function<QString(QWidget *parent, QString suggested)> choose);
void setMessageForTesting(std::function<void(QString text)> tell);

} // namespace StoredFiles
