#pragma once

#include <QLabel>

#include <optional>

class QMimeData;

// A revealed secret that the mouse can select: whatever of it leaves the label (the middle-click
// selection by the mouse, a double click or Ctrl+A, a copy by Ctrl+C, a drag) goes out
// as the copy button's copy does: plain text only, with the password-manager hint, and cleared
// after a minute where it stays on the desktop.
class VaultSecretLabel : public QLabel
{
    Q_OBJECT
public:
    explicit VaultSecretLabel(const QString &text, QWidget *parent = nullptr);

    // Plain `text` and the hint that keeps it out of a clipboard manager's history.
    static QMimeData *secretData(const QString &text);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Drags `data` (owned) out of the label; tests take it instead of the drag's own event loop.
    virtual void startDrag(QMimeData *data);

private:
    void selectOut();
    void noteDesktopSelection();

    std::optional<QPoint> m_dragFrom;
    int m_handling = 0;
    bool m_desktopSelectionTaken = false;
};
