#pragma once

#include <QString>
#include <QUuid>

#include <functional>

class QDialog;
class QWidget;

// A request to open the dial sheet for a number; a new one each time, so the same number opens
// the sheet again.
struct DialTarget
{
    QUuid id = QUuid::createUuid();
    QString number;
    bool operator==(const DialTarget &) const = default;
};

// The sheets the calls pages open, window-modal over `over`'s window and shown with open().
namespace CallsSheets {

// The dial sheet for `target`, calling from `from`; `placed` runs after a call was placed and
// `closed` when the sheet goes.
QDialog *dial(QWidget *over, DialTarget target, QString from, std::function<void()> placed,
    std::function<void()> closed);
// The softphone sign-in sheet; `closed` runs when it goes.
QDialog *login(QWidget *over, std::function<void()> closed);

} // namespace CallsSheets
