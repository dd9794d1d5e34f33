#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The marker an outgoing turn writes into its text for each file it carries,
// "[attachment: <file id>]". The server keeps the text as sent, so markers come back in the
// messages of the chat and of a task's thread; bubbles and thread rows read them here.
namespace AttachmentMarker {

// Compiled once for the whole process. Its one capture group is the id. Should it ever fail to
// compile it is invalid: no marker is then found and none is removed.
const QRegularExpression &tag();

// The ids of all markers in the order they occur, repeats included.
QStringList ids(const QString &text);

// The text with every marker replaced by nothing; trimming what is left is the caller's choice.
QString without(const QString &text);

} // namespace AttachmentMarker
