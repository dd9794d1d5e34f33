#pragma once

#include <QLabel>

// A revealed secret that the mouse can select: what is selected (the middle-click selection, by
// the mouse or by Ctrl+A) and what Ctrl+C copies go out as the copy button's copy does, with the
// password-manager hint and cleared after a minute. Its context menu, which would copy plainly, is not
// offered.
class VaultSecretLabel : public QLabel
{
    Q_OBJECT
public:
    explicit VaultSecretLabel(const QString &text, QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
