#pragma once

#include <QString>

#include <functional>

class QWidget;

// Handing a file the app prepared to the user. On the desktop that is "Save a copy…": a save
// dialog, window-modal over the window, starting with the file's name in the downloads folder,
// then the file copied there whole.
namespace Share {

enum class Outcome {
    Saved,
    Cancelled, // the user closed the dialog: no failure
    Failed, // the copy could not be written (told in a message box)
};

// Returns at once; `done` hears how it ended, on the main thread.
void saveCopy(QWidget *window, const QString &path, std::function<void(Outcome)> done);

// "Save a copy…" in the interface language, for every button that saves one.
QString saveCopyText();
// The save dialog's title.
QString saveTitle();
// What the user reads when the copy could not be written.
QString copyFailedText();
// Where a save dialog for `path` starts: its name in the downloads folder (else the home folder).
QString suggestedPath(const QString &path);
// Written whole or not at all: a failed copy leaves no half file at the target, and an existing
// file there stays as it was.
bool copyWhole(const QString &source, const QString &target);

// Tests: `choose` answers in place of the dialog, given the suggested path (empty: cancelled);
// `tell` takes the text of the failure box. Empty functions bring the dialog and the box back.
void setChooserForTesting(std::function<QString(QWidget *window, QString suggested)> choose);
void setMessageForTesting(std::function<void(QString text)> tell);

} // namespace Share
