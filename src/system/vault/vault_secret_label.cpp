#include "system/vault/vault_secret_label.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

#include "core/lang.h"
#include "platform/secret_clipboard.h"
#include "system/vault/vault_store.h"

using namespace Qt::StringLiterals;

namespace {

const QString secretHint = u"x-kde-passwordManagerHint"_s;

} // namespace

VaultSecretLabel::VaultSecretLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    // The label's own menu would copy the secret in rich formats without the hint.
    setContextMenuPolicy(Qt::NoContextMenu);
    // The label's text control puts its selection on the desktop's selection as rich text (HTML,
    // Markdown, ODF) at more moments than it tells: at every select-all, after a double click, at
    // the end of a mouse selection. Whatever it puts there while it handles one of our events is
    // replaced by ours once the event is done.
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::selectionChanged, this, &VaultSecretLabel::noteDesktopSelection);
}

QMimeData *VaultSecretLabel::secretData(const QString &text)
{
    auto *data = new QMimeData();
    data->setText(text);
    data->setData(secretHint, QByteArrayLiteral("secret"));
    return data;
}

bool VaultSecretLabel::event(QEvent *event)
{
    ++m_handling;
    const bool handled = QLabel::event(event);
    --m_handling;
    if (m_handling == 0 && m_desktopSelectionTaken) {
        m_desktopSelectionTaken = false;
        if (hasSelectedText())
            selectOut();
    }
    return handled;
}

void VaultSecretLabel::noteDesktopSelection()
{
    if (m_handling == 0)
        return;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Selection);
    if (!data || !data->hasFormat(secretHint))
        m_desktopSelectionTaken = true;
}

void VaultSecretLabel::selectOut()
{
    SecretClipboard::shared().select(selectedText(), VaultStore::copyLifetime);
}

void VaultSecretLabel::mousePressEvent(QMouseEvent *event)
{
    m_dragFrom.reset();
    const bool selected = hasSelectedText();
    const int from = selectionStart();
    const QString before = selectedText();
    QLabel::mousePressEvent(event);
    // A press that leaves the selection as it was is on the selection: the start of a drag, which
    // we make ourselves, since the label's own drag carries the rich formats without the hint.
    if (event->button() == Qt::LeftButton && selected && hasSelectedText() && selectionStart() == from
        && selectedText() == before)
        m_dragFrom = event->position().toPoint();
}

void VaultSecretLabel::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragFrom) {
        QLabel::mouseMoveEvent(event);
        return;
    }
    event->accept();
    if (!(event->buttons() & Qt::LeftButton)) {
        m_dragFrom.reset();
        return;
    }
    if ((event->position().toPoint() - *m_dragFrom).manhattanLength() < QApplication::startDragDistance())
        return;
    m_dragFrom.reset();
    startDrag(secretData(selectedText()));
}

void VaultSecretLabel::startDrag(QMimeData *data)
{
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
}

void VaultSecretLabel::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragFrom.reset();
    QLabel::mouseReleaseEvent(event);
    if (hasSelectedText())
        selectOut();
}

void VaultSecretLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    QLabel::mouseDoubleClickEvent(event);
    if (hasSelectedText())
        selectOut();
}

void VaultSecretLabel::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        if (hasSelectedText())
            VaultStore::copy(selectedText());
        event->accept();
        return;
    }
    // Every key the label takes (Ctrl+A above all, also when the selection is the same as before
    // or its copy has expired) puts the selection on the desktop's selection anew.
    QLabel::keyPressEvent(event);
    if (event->isAccepted() && hasSelectedText())
        selectOut();
}
