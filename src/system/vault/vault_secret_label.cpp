#include "system/vault/vault_secret_label.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/secret_clipboard.h"
#include "system/vault/vault_store.h"

VaultSecretLabel::VaultSecretLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setContextMenuPolicy(Qt::NoContextMenu);
}

void VaultSecretLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // The label puts a finished selection in the desktop's selection as plain text; ours takes its
    // place before the event loop can hand it to anyone.
    QLabel::mouseReleaseEvent(event);
    if (hasSelectedText())
        SecretClipboard::shared().select(selectedText(), VaultStore::copyLifetime);
}

void VaultSecretLabel::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        if (hasSelectedText())
            VaultStore::copy(selectedText());
        event->accept();
        return;
    }
    // Ctrl+A (and any key that moves the selection) makes the label put its selection in the
    // desktop's selection as plain text, the copy formats included; ours takes its place, as after
    // the mouse.
    const QString before = hasSelectedText() ? selectedText() : QString();
    const int from = selectionStart();
    QLabel::keyPressEvent(event);
    if (hasSelectedText() && (selectionStart() != from || selectedText() != before))
        SecretClipboard::shared().select(selectedText(), VaultStore::copyLifetime);
}
