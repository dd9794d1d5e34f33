#pragma once

#include <QString>

class QMessageBox;
class QPushButton;
class QWidget;

// A window-modal question before something is removed, under the warning mark as every removal
// of the app asks: the destructive action in red and Cancel, which Enter and Escape choose, so
// nothing goes by accident. `id` names the parts for tests and screen readers: "<id>-dialog",
// "<id>-confirm", "<id>-cancel" (with `separator` between). The box deletes itself when closed;
// the caller connects to its finished signal and compares clickedButton() with `*confirm`.
QMessageBox *destructiveQuestion(QWidget *parent, const QString &question, const QString &action,
    const QString &id, QChar separator, QPushButton **confirm);
