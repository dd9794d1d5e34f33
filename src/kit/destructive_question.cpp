/*
 * Builds the warning box and returns it without showing it, so the caller can connect its signals
 * before opening it.
 */
#include "kit/destructive_question.h"

#include <QMessageBox>
#include <QPushButton>

#include "core/common_words.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

QMessageBox *destructiveQuestion(QWidget *parent, const QString &question, const QString &action,
    const QString &id, QChar separator, QPushButton **confirm)
{
    auto *dialog = new QMessageBox(parent);
    dialog->setObjectName(id + separator + u"dialog"_s);
    // The buttons are deleted with the box, so a pointer stored through `confirm` must not be used
    // after that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setIcon(QMessageBox::Warning);
    dialog->setWindowTitle(question);
    dialog->setText(question);
    QPushButton *destroy = dialog->addButton(action, QMessageBox::DestructiveRole);
    destroy->setObjectName(id + separator + u"confirm"_s);
    Tint::text(destroy, Ink::red());
    QPushButton *cancel = dialog->addButton(CommonWords::cancel(), QMessageBox::RejectRole);
    cancel->setObjectName(id + separator + u"cancel"_s);
    // With no default set, Qt picks the button for Enter itself, possibly the destructive one.
    dialog->setDefaultButton(cancel);
    dialog->setEscapeButton(cancel);
    // Callers that don't need the button may pass null.
    if (confirm)
        *confirm = destroy;
    return dialog;
}
