#pragma once

#include <QString>

#include <functional>

class QUrl;
class QWidget;

// Handing a file or a text the app prepared to the user. On the desktop a file goes by "Save a
// copy…": a save dialog, window-modal over the window, starting with the file's name in the
// downloads folder, then the file copied there whole. A text is offered in a menu: copied, sent by
// e-mail (a mailto: address with the text as its body) or saved to a file the user picks.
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

// Offers `text` in a menu under `anchor`: Copy, Send by e-mail…, Save to a file… (its dialog
// starting at `fileName` in the downloads folder). Nothing is written unless the user picks a file.
void offerText(QWidget *anchor, const QString &text, const QString &fileName);
// The e-mail address that carries `text` as its body, with no recipient and no subject.
QUrl mailOf(const QString &text);

// Tests: `choose` answers in place of the dialog, given the suggested path (empty: cancelled);
// `tell` takes the text of the failure box. Empty functions bring the dialog and the box back.
void setChooserForTesting(std::function<QString(QWidget *window, QString suggested)> choose);
void setMessageForTesting(std::function<void(QString text)> tell);
// Tests: the text menu's choice made in place of the user ("copy", "mail", "save"; empty: none),
// and the address opened in place of the mail program.
void setTextChoiceForTesting(std::function<QString()> choose);
void setMailerForTesting(std::function<void(const QUrl &)> open);

} // namespace Share
